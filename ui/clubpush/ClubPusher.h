#pragma once

// The station's passes sent to its club in the background, for the desktop program.

#include <QObject>
#include <QString>
#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <thread>
#include <vector>

#include "club/Club.h"

class QTimer;

namespace kestrova::ui {

// Where a push sends what: the station's own archive, the club (an address as the settings
// hold it, never with a password; empty for none) and the station's call sign (empty: the
// one the archive records, else the club's login for the system user).
struct PushTarget {
    QString archivePath;
    QString club;
    QString station;

    bool operator==(const PushTarget& other) const {
        return archivePath == other.archivePath && club == other.club && station == other.station;
    }
    bool operator!=(const PushTarget& other) const { return !(*this == other); }
};

// What the main window says of passes not yet at the club: "3 passes not yet at the club",
// and nothing when there are none.
[[nodiscard]] QString NotAtClubText(int passes);

// Pushes the station's passes to its club as kestrova-cli archive push does, on a thread
// of its own, so that no window ever waits on the club or on the archive. One push runs at
// a time: asked while one runs, one more follows it, however often it was asked. Each push
// sends only what changed since the last one the club took whole (its mark, kept in the
// program's settings for the next run; see ReadStationReadingsSince). Counts the station's
// passes not yet at the club without asking the club: those decoded since the mark, less
// what the running push has sent. A push that fails is told once, until a push reaches the
// club again, and is tried again without a decode after a wait that doubles each time.
class ClubPusher : public QObject {
    Q_OBJECT

public:
    explicit ClubPusher(QObject* parent = nullptr);
    // Stops a running push at once, also one the club holds up, and waits for its thread:
    // what it sent stays at the club, and the next push sends the rest.
    ~ClubPusher() override;
    ClubPusher(const ClubPusher&) = delete;
    ClubPusher& operator=(const ClubPusher&) = delete;

    // Where the next pushes go. A new target counts afresh and its trouble is news again.
    void setTarget(const PushTarget& target);
    const PushTarget& target() const { return target_; }

    // Starts a push, or one more after the running one; nothing without a club.
    void pushSoon();

    // The passes not yet at the club, as last counted; 0 without a club.
    int notAtClub() const { return notAtClub_; }

    // Whether no push runs or waits to run, and what the last found is told. For tests.
    [[nodiscard]] bool idle();
    // The first wait before a failed push is tried again. For tests.
    void setFirstRetryMs(int ms);

signals:
    void notAtClubChanged(int passes);
    // A push could not send everything (the club cannot be reached, refused the login,
    // holds no club archive): a sentence for the user saying why, naming the club without a
    // password. Not said again until a push has reached the club with everything.
    void trouble(const QString& message);
    // A push ended, whatever became of it.
    void pushEnded();

private:
    // What one push found, for the window thread.
    struct Result {
        int generation = 0;
        bool counted = false;  // notAtClub holds the count (the archive could be read)
        int notAtClub = 0;
        bool reached = false;  // the club took everything
        club::PushMark mark;   // then: where it left the club
        QString trouble;       // else, when the club failed it: why
    };

    void work();
    Result pushOnce(const PushTarget& target, const club::PushMark& mark, int generation);
    void postCount(int generation, int passes);
    void onCounted(int generation, int passes);
    void onPushed(const Result& result);

    PushTarget target_;
    int notAtClub_ = 0;
    bool told_ = false;
    club::PushMark mark_;
    QTimer* retry_;
    int firstRetryMs_;
    int retryMs_;

    // Shared with the thread, under mutex_.
    std::mutex mutex_;
    std::condition_variable wake_;
    PushTarget wantedTarget_;
    club::PushMark wantedMark_;
    int generation_ = 0;
    bool wanted_ = false;
    int unreported_ = 0;  // pushes taken by the thread whose results are not told yet
    bool quitting_ = false;

    club::ClubStop stop_;
    std::thread thread_;
};

}  // namespace kestrova::ui
