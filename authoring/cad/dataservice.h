#pragma once

#include <chrono>
#include <deque>
#include <map>
#include <memory>
#include <optional>
#include <functional>
#include <string>

#include <QDBusConnection>
#include <QDBusMessage>
#include <QObject>
#include <QVariantList>

#include "authoring/cad/commandpump.h"

class QDBusServiceWatcher;
class QTimer;

namespace orv::cad {

struct MemberRow;

// The CAD automation service on the session bus: the object the CAD-side
// client calls. Its interface is generated from the member table
// (membertable.h); a member without a handler answers the error
// "DataEntry.DataInterface.Error" with "445 Object doesn't support this
// action".
//
// GetInsert never blocks the program: when it has to wait, the request is
// kept open and the event loop runs on; the release (core::ReleaseCadWait)
// posts the resume, which answers the kept request. While one request
// waits, another GetInsert is refused ("DataEntry.DataInterface.Busy"); a
// client that leaves the bus during the wait lets go of the program as
// DoUnload does.
//
// Every member catches at its edge: an error reaches the client as an
// error reply, never the event loop.
//
// Invariants:
//  (1) Every call is answered before any box its member raised is shown: a
//      member's OK-only boxes are held while it runs and shown after its
//      reply has gone out (GetInsert's when it answers).
//  (2) At most one box is up at a time. Boxes held while one is up (or while
//      a member still runs) wait behind it; a box equal to one already
//      waiting folds into it, and no more than MaxWaitingBoxes wait, so a
//      client calling a failing member in a loop neither nests modal loops
//      nor grows memory.
//  (3) A member that must ask (a question, an input or a file dialog) while
//      a box is up does not open a second one: its call ends there with the
//      error 400 "Form already displayed; can't show modally" (its own trap
//      does not take it, so nothing after the question runs).
//  (4) A text argument longer than the column it is stored in or looked up
//      by reaches the member cut to one character more than the column
//      holds (a setter that keeps it gets it whole): the member takes its
//      documented failure (a store fails with 3163 through its trap, a
//      look-up finds nothing) without working through a huge text.
//  (5) A member that writes has committed before it answers: an answer
//      means stored. A batch of the program that gives way
//      (dao::BatchedTransaction::giveWay) is committed before any member
//      runs, so no member's write becomes part of it. ClearPoints,
//      SaveOrient, SavePoint and SaveLine each commit on their own
//      (snapmembers.h); a change that cannot be committed ends in the
//      member's trap (its box and its neutral answer).
//  (7) A member waits for a process outside the layer that holds the
//      catalogue (a long read, the sqlite3 tool), or for a row another
//      process holds in edit, until MemberWaitForOutsideHolders after its
//      call came (its deadline), not only the layer's five seconds: most
//      writing members cannot tell their caller that a write failed. The
//      windows never freeze meanwhile: a member that may run again (one
//      that only reads, or writes in commits of its own, and changes
//      nothing of the program before its last statement: the snap saves
//      and ClearPoints, the cursors' SetUp members, the get and put members
//      of the render data, CreateInsertRecord, CreateInsertProduct ...)
//      does not wait inside its statement. It gives way at once
//      (dao::OutsideHolderMet): what it began is rolled back, the boxes it
//      held are forgotten, its reply is delayed, and it runs again from the
//      event loop RetryAfter later, until it goes through or the last run
//      before its deadline, which waits the ordinary way (at most
//      RetryAfter) and fails through the member's trap (its box and its
//      neutral answer). A member that has asked a question or shown a
//      dialog runs to its end and from then on waits the ordinary way;
//      one that moves a cursor, keeps a setting or walks the insert
//      records waits the ordinary way throughout. No wait lasts past the
//      deadline, and a commit after it is refused (3218): nothing is
//      stored once the caller may have been told the call timed out (also
//      when the time went on a question the member asked). GetInsert,
//      whose answer waits for releases by design, keeps the layer's own
//      wait and has no deadline.
//      Calls are answered one at a time, in the order they came: a call
//      that comes while a member waits to run again waits behind it (its
//      own deadline runs from its arrival) and none runs inside another's
//      wait. The questions and dialogs a member passes on to the program
//      (the Insert Point dialog of GetLinePointFromUser among them, which
//      is refused as in invariant 3 while a box is up), and its boxes,
//      keep the layer's own wait.
//  (9) A run of refused writes (core::OwnerGone: the item or category the
//      client works on was deleted by another author or program) is one
//      box, not one per call: equal refusals that follow one another are
//      counted, and their box, naming how many calls were refused, is held
//      once the run ends: at the client's next GetInsert (its batch is
//      over), at a refusal of other words, or when no refusal has joined it
//      for RunQuiet. Each call is still answered as it comes.
//  (6) An unknown member of the interface is answered with
//      org.freedesktop.DBus.Error.UnknownMethod.
//  (8) A call that comes while the catalogue is taken does not start: while
//      this program has lent it (core::CatalogueLent: the keyword build,
//      the upgrade run and the catalogue switch give the event loop turns
//      with the handle closed or on another catalogue), or while a
//      transaction of the program is open on it (Build Publishing
//      Recordset's walk gives turns inside its own; a member's commit would
//      be part of it, and undone with it). It waits as a member that gave
//      way in invariant 7 does: its reply delayed, later calls behind it,
//      tried again every RetryAfter within its deadline. Nothing of it has
//      run, so every member waits so, also one that asks, moves a cursor or
//      keeps a setting. Once the catalogue is back it runs and answers from
//      it; its last run before the deadline meets the catalogue refused
//      (core::CatalogueRefused: catDb() raises 3218 naming the work) and
//      fails through the member's trap, as for an outside holder that
//      stays. GetInsert, which has no deadline, and the resume of a waiting
//      GetInsert wait until the catalogue is back. The boxes held for
//      answers come up only while no write transaction of this program is
//      open and the catalogue is not lent (from a later turn).
class DataInterfaceService final : public QObject {
public:
    static constexpr const char* BusName = "DataEntry.DataInterface";
    static constexpr const char* ObjectPath = "/DataInterface";
    static constexpr const char* InterfaceName = "DataEntry._DataInterface";
    static constexpr const char* ErrorName = "DataEntry.DataInterface.Error";
    static constexpr const char* BusyName = "DataEntry.DataInterface.Busy";
    static constexpr std::size_t MaxWaitingBoxes = 16;
    // Invariant 7. The client's call ends after 25 s unless it sets a time
    // of its own (the default of libdbus and QtDBus), which the service
    // cannot know: 20 s leaves the rest of the member's work and its answer
    // 5 s within that.
    static constexpr std::chrono::seconds MemberWaitForOutsideHolders{20};
    // Invariant 7: how soon a member that gave way to an outside holder is
    // run again.
    static constexpr std::chrono::milliseconds RetryAfter{50};
    // Invariant 9: how long a run of refusals stays open for another one.
    static constexpr std::chrono::milliseconds RunQuiet{2000};
    // The words a run's box adds to its refusal for `count` calls (none
    // for one).
    static std::string runWords(int count);
    // MemberWaitForOutsideHolders, or the milliseconds of the environment's
    // ORVANTA_MEMBER_WAIT_MS when set (for tests of the deadline).
    static std::chrono::milliseconds memberWaitForOutsideHolders();

    // A member's handler: takes the in and in-out arguments in order (it may
    // change the in-out ones), answers the result (nothing for a member
    // without one).
    using Handler = std::function<std::optional<QVariant>(QVariantList& args)>;

    DataInterfaceService(CadLinkHost& host, QDBusConnection connection);
    ~DataInterfaceService() override;

    // Registers the object and claims the bus name; false when either
    // fails (another program owns the name).
    bool start();

    // Adds or replaces the handler of a member of the table.
    void setHandler(const std::string& member, Handler handler);

    // Shows a dialog of a member (the Insert Point dialog) as the service
    // shows a question: refused while a box is up (invariant 3), and the
    // windows used in it keep the layer's own wait (invariant 7).
    double dialog(const std::function<double()>& show);

    bool waiting() const { return pending_.has_value(); }
    // Calls not yet answered because a member waits for an outside holder
    // (invariant 7): that member's and the ones that came after it.
    std::size_t callsWaiting() const { return calls_.size(); }
    // Boxes held back, not yet shown.
    std::size_t waitingBoxes() const;
    // A run of refusals is open (invariant 9): its box is still to come.
    bool refusalRunOpen() const { return run_.has_value(); }

    // Used by the bus object.
    bool handle(const QDBusMessage& message);

private:
    class BusObject;
    class Boxes;

    // Runs a member's work with its boxes held back (invariant 1).
    template <class F>
    void holdingBoxes(F run);
    struct Call {
        QDBusMessage message;
        const MemberRow* row;
        std::chrono::steady_clock::time_point deadline;  // MemberWaitForOutsideHolders after it came
    };
    // Runs the call's member once (invariant 7); false when it gave way to
    // an outside holder: nothing was answered, stored or shown, and it is
    // to run again.
    bool attempt(const Call& call);
    // Runs the member on `args` (the call's arguments, texts cut as in
    // invariant 4) and sends its reply; false, with no reply, when it gave
    // way.
    bool dispatch(const QDBusMessage& message, const MemberRow& row, QVariantList args);
    // Why no member may start now (invariant 8), nothing when one may;
    // commits the batches that give way (invariant 5).
    static std::optional<std::string> catalogueTaken();
    void postRetry();
    void runWaitingCalls();
    // Shows the held boxes one after another, unless a box is up or a
    // member is still running (the outermost one shows them when done).
    void showHeldBoxes();

    // Invariant 9: a refusal's box joins the run (ending the run of other
    // words first); the run's box is held when it ends.
    void joinRun(const std::string& box);
    void endRun();

    void reply(const QDBusMessage& call, std::int16_t code);
    void resume();
    void watchCaller(const QString& service);
    void clientLeft(const QString& service);

    CadLinkHost& host_;
    QDBusConnection connection_;
    std::unique_ptr<BusObject> object_;
    std::map<std::string, Handler> handlers_;
    std::optional<QDBusMessage> pending_;
    QDBusServiceWatcher* watcher_ = nullptr;
    bool resumePosted_ = false;
    std::deque<Call> calls_;  // the first one gave way; the others came after it
    bool retryPosted_ = false;
    bool boxesPosted_ = false;  // invariant 8: the held boxes' next try is posted
    std::unique_ptr<Boxes> boxes_;
    struct Run {
        std::string box;
        int count = 0;
    };
    std::optional<Run> run_;
    QTimer* runQuiet_ = nullptr;
    int running_ = 0;  // members running, nested through modal loops
};

}  // namespace orv::cad
