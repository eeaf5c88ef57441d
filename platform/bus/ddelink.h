#pragma once

#include <chrono>
#include <stdexcept>
#include <string>
#include <vector>

#include <QDBusConnection>

namespace orv::bus {

// The conversation with the CAD program: the program opens it on an
// application and a topic, then sends execute strings, each of which waits
// for the CAD program's acknowledgement. Failures carry the classic numbers
// and descriptions of such conversations.
namespace dde {
inline constexpr int NoAnswer = 282;  // nobody answered the initiate
inline constexpr int Refused = 285;   // the application refused the execute
inline constexpr int Timeout = 286;   // no acknowledgement in time
inline constexpr int NotOpen = 282;   // execute before open
}  // namespace dde

class DdeError : public std::runtime_error {
public:
    DdeError(int number, std::string description);
    int number() const noexcept { return number_; }
    const std::string& description() const noexcept { return description_; }

private:
    int number_;
    std::string description_;
};

// The standard description of a failure number.
std::string ddeDescription(int number);

class DdeLink {
public:
    virtual ~DdeLink() = default;
    // Ends any conversation, then opens one with `application` on `topic`.
    // Throws DdeError (282) when nobody answers.
    virtual void open(const std::string& application, const std::string& topic) = 0;
    // Ends the conversation (nothing when none is open).
    virtual void close() = 0;
    virtual bool isOpen() const = 0;
    // Sends one execute string and returns once it is acknowledged. Throws
    // DdeError: 285 refused, 286 no acknowledgement in time, 282 the
    // application is gone or no conversation is open.
    virtual void execute(const std::string& bytes) = 0;
};

// The conversation over the session bus: the application is a bus name
// ("AutoCAD.R14.DDE"), the topic an object path ("/System"), and each
// execute a call of DataEntry.DdeTopic.Execute(ay). The initiate fails when
// the name has no owner.
class BusDdeLink final : public DdeLink {
public:
    static constexpr const char* Interface = "DataEntry.DdeTopic";

    BusDdeLink(QDBusConnection connection, std::chrono::milliseconds timeout);
    void open(const std::string& application, const std::string& topic) override;
    void close() override;
    bool isOpen() const override { return open_; }
    void execute(const std::string& bytes) override;

private:
    QDBusConnection connection_;
    std::chrono::milliseconds timeout_;
    bool open_ = false;
    QString service_;
    QString path_;
};

// A conversation that records what is opened and sent, with failures a test
// scripts: the next opens fail, or the n-th execute (counted from 1 over the
// life of the object) fails with a number.
class RecordingDdeLink final : public DdeLink {
public:
    struct Open {
        std::string application;
        std::string topic;
        bool operator==(const Open&) const = default;
    };

    void open(const std::string& application, const std::string& topic) override;
    void close() override { open_ = false; }
    bool isOpen() const override { return open_; }
    void execute(const std::string& bytes) override;

    void failOpens(int number) { openFailure_ = number; }
    void failExecute(int nth, int number) { failures_.push_back({nth, number}); }

    const std::vector<Open>& opens() const { return opens_; }
    const std::vector<std::string>& executed() const { return executed_; }

private:
    bool open_ = false;
    int openFailure_ = 0;
    int executeCount_ = 0;
    std::vector<std::pair<int, int>> failures_;
    std::vector<Open> opens_;
    std::vector<std::string> executed_;
};

}  // namespace orv::bus
