#pragma once

#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include <QThread>

namespace orv::bus::testing {

// The CAD program's side of the conversation, for tests: on a thread of its
// own, with its own connection to the given bus, it owns `busName`
// ("AutoCAD.R13.DDE") and answers DataEntry.DdeTopic.Execute(ay) at
// "/System", recording each string it receives (also refused ones).
class DdePeer {
public:
    DdePeer(const std::string& address, const std::string& busName);
    ~DdePeer();
    DdePeer(const DdePeer&) = delete;
    DdePeer& operator=(const DdePeer&) = delete;

    // The next `count` executes are answered with an error reply.
    void refuseNext(int count = 1);
    // From now on executes are recorded and never acknowledged.
    void stayQuiet();
    std::vector<std::string> received() const;

    struct Shared {
        mutable std::mutex mutex;
        std::condition_variable changed;
        std::vector<std::string> received;
        int refusals = 0;
        bool quiet = false;
        bool ready = false;
        std::string failure;
    };

private:
    std::shared_ptr<Shared> shared_;
    std::unique_ptr<QThread> thread_;
};

}  // namespace orv::bus::testing
