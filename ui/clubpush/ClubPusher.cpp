#include "ui/clubpush/ClubPusher.h"

#include <QFile>
#include <QStringList>
#include <algorithm>

#include "archive/Archive.h"
#include "ui/settings/SettingsFile.h"

namespace kestrova::ui {

namespace {

// Short: a reading of the archive seldom waits, and a push that finds it locked is tried
// again with the next decode.
constexpr int kBusyTimeoutMs = 1000;

const QString kSentForKey = QStringLiteral("club/sentFor");
const QString kSentThroughKey = QStringLiteral("club/sentThrough");

QStringList keyOf(const PushTarget& target) {
    return {target.archivePath, target.club, target.station};
}

// The station's highest pass id that the club took whole, when the settings know it for
// target; 0 otherwise, so that every pass counts as not yet there.
std::int64_t rememberedSentThrough(const PushTarget& target) {
    const QSettings settings = SettingsFile();
    if (settings.value(kSentForKey).toStringList() != keyOf(target)) return 0;
    return settings.value(kSentThroughKey).toLongLong();
}

void rememberSentThrough(const PushTarget& target, std::int64_t id) {
    QSettings settings = SettingsFile();
    settings.setValue(kSentForKey, keyOf(target));
    settings.setValue(kSentThroughKey, static_cast<qint64>(id));
}

// text as a sentence of a message: a capital first, and libpq's tabs and line breaks as
// single spaces.
QString sentence(const std::string& text) {
    QString said = QString::fromStdString(text).simplified();
    if (!said.isEmpty()) said[0] = said[0].toUpper();
    return said;
}

}  // namespace

QString NotAtClubText(int passes) {
    if (passes <= 0) return {};
    if (passes == 1) return QStringLiteral("1 pass not yet at the club");
    return QStringLiteral("%1 passes not yet at the club").arg(passes);
}

ClubPusher::ClubPusher(QObject* parent) : QObject(parent) {}

ClubPusher::~ClubPusher() {
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        quitting_ = true;
    }
    wake_.notify_one();
    stop_.stop();
    if (thread_.joinable()) thread_.join();
}

void ClubPusher::setTarget(const PushTarget& target) {
    if (target == target_) return;
    target_ = target;
    sentThrough_ = target.club.isEmpty() ? 0 : rememberedSentThrough(target);
    told_ = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        wantedTarget_ = target_;
        wantedSentThrough_ = sentThrough_;
    }
    if (notAtClub_ != 0) {
        notAtClub_ = 0;
        emit notAtClubChanged(0);
    }
}

void ClubPusher::pushSoon() {
    if (target_.club.isEmpty()) return;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        wanted_ = true;
    }
    if (!thread_.joinable()) thread_ = std::thread([this] { work(); });
    wake_.notify_one();
}

bool ClubPusher::idle() {
    const std::lock_guard<std::mutex> lock(mutex_);
    return !wanted_ && unreported_ == 0;
}

void ClubPusher::work() {
    std::unique_lock<std::mutex> lock(mutex_);
    for (;;) {
        wake_.wait(lock, [this] { return wanted_ || quitting_; });
        if (quitting_) return;
        wanted_ = false;
        ++unreported_;
        const PushTarget target = wantedTarget_;
        const std::int64_t sentThrough = wantedSentThrough_;
        const int generation = generation_;
        lock.unlock();
        const Result result = pushOnce(target, sentThrough, generation);
        QMetaObject::invokeMethod(
            this, [this, result] { onPushed(result); }, Qt::QueuedConnection);
        lock.lock();
    }
}

ClubPusher::Result ClubPusher::pushOnce(const PushTarget& target, std::int64_t sentThrough,
                                        int generation) {
    Result result;
    result.generation = generation;
    if (target.club.isEmpty()) return result;
    club::StationReadings readings;
    std::string station = target.station.toStdString();
    {
        archive::ArchiveOutcome outcome;
        const auto local =
            archive::Archive::OpenForReading(QFile::encodeName(target.archivePath).toStdString(),
                                             outcome, {archive::Access::ReadOnly, kBusyTimeoutMs});
        // No archive yet: nothing decoded, nothing to send.
        if (outcome.status == archive::ArchiveStatus::Missing) {
            result.counted = true;
            return result;
        }
        // The archive's own trouble is told where decodes are kept; the next decode tries
        // again.
        if (local == nullptr || !club::ReadStationReadings(*local, station, readings).ok()) {
            return result;
        }
    }
    // Which of the readings the club may lack, and how many of those lie at or after each.
    std::vector<int> lackedFrom(readings.latest.size() + 1, 0);
    for (std::size_t i = readings.latest.size(); i-- > 0;) {
        lackedFrom[i] = lackedFrom[i + 1] + (readings.latestIds[i] > sentThrough ? 1 : 0);
    }
    result.counted = true;
    result.notAtClub = lackedFrom.front();
    postCount(generation, result.notAtClub);

    std::string error;
    const auto address = club::CheckClubAddress(target.club.toStdString(), error);
    if (!address) {
        result.trouble = sentence(error);
        return result;
    }
    club::ClubOutcome outcome;
    const auto club = club::Club::Connect(*address, station, outcome, &stop_);
    club::PushCounts counts;
    if (club != nullptr) {
        outcome = club->pushReadings(readings, counts, [&](std::size_t done, std::size_t) {
            result.notAtClub = lackedFrom[done];
            postCount(generation, result.notAtClub);
        });
    }
    if (outcome.ok()) {
        result.reached = true;
        result.notAtClub = 0;
        result.sentThrough = readings.highestId;
    } else if (outcome.status != club::ClubStatus::Stopped) {
        result.trouble = sentence(outcome.message);
    }
    return result;
}

void ClubPusher::postCount(int generation, int passes) {
    QMetaObject::invokeMethod(
        this, [this, generation, passes] { onCounted(generation, passes); }, Qt::QueuedConnection);
}

void ClubPusher::onCounted(int generation, int passes) {
    // A count of a target set aside since says nothing of the new one.
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        if (generation != generation_) return;
    }
    if (passes == notAtClub_) return;
    notAtClub_ = passes;
    emit notAtClubChanged(passes);
}

void ClubPusher::onPushed(const Result& result) {
    bool current = false;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        --unreported_;
        current = result.generation == generation_;
        if (current && result.reached && result.sentThrough > wantedSentThrough_) {
            wantedSentThrough_ = result.sentThrough;
        }
    }
    if (current) {
        if (result.counted) onCounted(result.generation, result.notAtClub);
        if (result.reached) {
            told_ = false;
            if (result.sentThrough > sentThrough_) {
                sentThrough_ = result.sentThrough;
                rememberSentThrough(target_, sentThrough_);
            }
        } else if (!result.trouble.isEmpty() && !told_) {
            told_ = true;
            emit trouble(result.trouble);
        }
    }
    emit pushEnded();
}

}  // namespace kestrova::ui
