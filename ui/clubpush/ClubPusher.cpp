#include "ui/clubpush/ClubPusher.h"

#include <QFile>
#include <QStringList>
#include <QTimer>
#include <algorithm>

#include "archive/Archive.h"
#include "ui/settings/SettingsFile.h"

namespace kestrova::ui {

namespace {

// Short: a reading of the archive seldom waits, and a push that finds it locked is tried
// again with the next decode.
constexpr int kBusyTimeoutMs = 1000;

// The first wait before a push that could not reach the club is tried again without a
// decode; each wait after is twice the one before, up to the last.
constexpr int kFirstRetryMs = 30 * 1000;
constexpr int kLongestRetryMs = 16 * 60 * 1000;

const QString kSentForKey = QStringLiteral("club/sentFor");
const QString kSentThroughKey = QStringLiteral("club/sentThrough");
const QString kSentReadingsKey = QStringLiteral("club/sentReadings");
const QString kSentClubKey = QStringLiteral("club/sentClub");

QStringList keyOf(const PushTarget& target) {
    return {target.archivePath, target.club, target.station};
}

// Where the last push to target that the club took whole left it, when the settings know it
// for target; no mark otherwise, so that every pass counts as not yet there and the next
// push reads every one.
club::PushMark rememberedMark(const PushTarget& target) {
    const QSettings settings = SettingsFile();
    if (settings.value(kSentForKey).toStringList() != keyOf(target)) return {};
    return {settings.value(kSentThroughKey).toLongLong(),
            settings.value(kSentReadingsKey).toString().toStdString(),
            settings.value(kSentClubKey).toString().toStdString()};
}

void rememberMark(const PushTarget& target, const club::PushMark& mark) {
    QSettings settings = SettingsFile();
    settings.setValue(kSentForKey, keyOf(target));
    settings.setValue(kSentThroughKey, static_cast<qint64>(mark.through));
    settings.setValue(kSentReadingsKey, QString::fromStdString(mark.readings));
    settings.setValue(kSentClubKey, QString::fromStdString(mark.club));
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

ClubPusher::ClubPusher(QObject* parent)
    : QObject(parent),
      retry_(new QTimer(this)),
      firstRetryMs_(kFirstRetryMs),
      retryMs_(kFirstRetryMs) {
    retry_->setSingleShot(true);
    connect(retry_, &QTimer::timeout, this, &ClubPusher::pushSoon);
}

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
    mark_ = target.club.isEmpty() ? club::PushMark{} : rememberedMark(target);
    told_ = false;
    retry_->stop();
    retryMs_ = firstRetryMs_;
    {
        const std::lock_guard<std::mutex> lock(mutex_);
        ++generation_;
        wantedTarget_ = target_;
        wantedMark_ = mark_;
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

void ClubPusher::setFirstRetryMs(int ms) {
    firstRetryMs_ = ms;
    retryMs_ = ms;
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
        const club::PushMark mark = wantedMark_;
        const int generation = generation_;
        lock.unlock();
        const Result result = pushOnce(target, mark, generation);
        QMetaObject::invokeMethod(
            this, [this, result] { onPushed(result); }, Qt::QueuedConnection);
        lock.lock();
    }
}

ClubPusher::Result ClubPusher::pushOnce(const PushTarget& target, const club::PushMark& mark,
                                        int generation) {
    Result result;
    result.generation = generation;
    // Moved on once the club took everything.
    result.mark = mark;
    if (target.club.isEmpty()) return result;
    const std::string path = QFile::encodeName(target.archivePath).toStdString();
    const auto openLocal = [&path](archive::ArchiveOutcome& outcome) {
        return archive::Archive::OpenForReading(path, outcome,
                                                {archive::Access::ReadOnly, kBusyTimeoutMs});
    };
    club::StationReadings readings;
    club::PushMark next;
    std::string station = target.station.toStdString();
    {
        archive::ArchiveOutcome outcome;
        const auto local = openLocal(outcome);
        // No archive yet: nothing decoded, nothing to send.
        if (outcome.status == archive::ArchiveStatus::Missing) {
            result.counted = true;
            return result;
        }
        // The archive's own trouble is told where decodes are kept; the next decode tries
        // again.
        if (local == nullptr ||
            !club::ReadStationReadingsSince(*local, station, mark, readings, next).ok()) {
            return result;
        }
    }
    // How many of the readings from each on the club may lack: those decoded since the mark.
    std::vector<int> lackedFrom;
    const auto lacked = [&](std::size_t done) {
        if (lackedFrom.size() != readings.latest.size() + 1) {
            lackedFrom.assign(readings.latest.size() + 1, 0);
            for (std::size_t i = readings.latest.size(); i-- > 0;) {
                lackedFrom[i] = lackedFrom[i + 1] + (readings.latestIds[i] > mark.through ? 1 : 0);
            }
        }
        return lackedFrom[done];
    };
    result.counted = true;
    result.notAtClub = lacked(0);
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
        const auto readAll = [&](club::StationReadings& all) {
            archive::ArchiveOutcome opened;
            const auto local = openLocal(opened);
            if (local == nullptr) return opened;
            all = {};
            return club::ReadStationReadings(*local, station, all);
        };
        outcome = club::PushSinceMark(*club, readings, next, readAll, result.mark, counts,
                                      [&](std::size_t done, std::size_t) {
                                          result.notAtClub = lacked(done);
                                          postCount(generation, result.notAtClub);
                                      });
    }
    if (outcome.ok()) {
        result.reached = true;
        result.notAtClub = 0;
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
        if (current && result.reached) wantedMark_ = result.mark;
    }
    if (current) {
        if (result.counted) onCounted(result.generation, result.notAtClub);
        if (result.reached) {
            told_ = false;
            retry_->stop();
            retryMs_ = firstRetryMs_;
            mark_ = result.mark;
            rememberMark(target_, mark_);
        } else if (!result.trouble.isEmpty()) {
            if (!told_) {
                told_ = true;
                emit trouble(result.trouble);
            }
            // Tried again without a decode, less often the longer the club stays away.
            if (!retry_->isActive()) {
                retry_->start(retryMs_);
                retryMs_ = std::min(kLongestRetryMs, retryMs_ * 2);
            }
        }
    }
    emit pushEnded();
}

}  // namespace kestrova::ui

#include "moc_ClubPusher.cpp"
