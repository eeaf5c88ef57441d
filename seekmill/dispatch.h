#pragma once

// The control's dispatch interface: a host that knows the control only by
// its method and event numbers invokes methods by dispatch id (1 to 12) with
// a list of values and receives events by dispatch id (1 to 6). Strings are
// UTF-8. A BOOL argument is true for any nonzero number.

#include <cstdint>
#include <functional>
#include <span>
#include <stdexcept>
#include <string>
#include <string_view>
#include <variant>

#include "seekmill/seekmillctrl.h"

namespace orv::seekmill {

// An argument or a result. Empty for a method without a result.
using DispatchValue = std::variant<std::monostate, bool, std::int32_t, std::string>;

namespace dispid {
inline constexpr int SetDbNameAndPath = 1;
inline constexpr int DoSeekmill = 2;
inline constexpr int SetFlatFileDir = 3;
inline constexpr int SetMasterDir = 4;
inline constexpr int DoCopyToMaster = 5;
inline constexpr int SetCatalogueID = 6;
inline constexpr int SetBuildXrefTable = 7;
inline constexpr int DoBuildMasterXRefs = 8;
inline constexpr int DoDeleteCatalogueFromSearches = 9;
inline constexpr int DoTestManuInSearches = 10;
inline constexpr int DoUpdateManuList = 11;
inline constexpr int DoSetPubSetId = 12;

inline constexpr int ReportStringOne = 1;
inline constexpr int ReportCountOne = 2;
inline constexpr int ReportError = 3;
inline constexpr int ReportCountTwo = 4;
inline constexpr int TestTables = 5;
inline constexpr int ReportStringTwo = 6;
}  // namespace dispid

// A call the dispatch table cannot make: an unknown dispatch id, a wrong
// number of arguments or an argument of the wrong kind.
class DispatchError : public std::invalid_argument {
public:
    using std::invalid_argument::invalid_argument;
};

// The method's name for a dispatch id; empty for an unknown id.
std::string_view methodName(int dispid);
// The event's name for a dispatch id; empty for an unknown id.
std::string_view eventName(int dispid);

// Invokes a method by its dispatch id. Throws DispatchError.
DispatchValue invoke(ISeekmill& control, int dispid, std::span<const DispatchValue> args);

// An event sink that hands every event to one function, by dispatch id.
class DispatchEventSink final : public ISeekmillEvents {
public:
    using Handler = std::function<void(int dispid, std::span<const DispatchValue> args)>;
    explicit DispatchEventSink(Handler handler) : handler_(std::move(handler)) {}

    void ReportStringOne(std::string_view msg) override { fire(dispid::ReportStringOne, {std::string(msg)}); }
    void ReportCountOne(std::int32_t num) override { fire(dispid::ReportCountOne, {num}); }
    void ReportError(std::string_view msg) override { fire(dispid::ReportError, {std::string(msg)}); }
    void ReportCountTwo(std::int32_t num) override { fire(dispid::ReportCountTwo, {num}); }
    void TestTables(std::int32_t val, std::int32_t num) override;
    void ReportStringTwo(std::string_view str) override { fire(dispid::ReportStringTwo, {std::string(str)}); }

private:
    void fire(int id, std::initializer_list<DispatchValue> args);
    Handler handler_;
};

}  // namespace orv::seekmill
