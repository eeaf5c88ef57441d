/*
 * Translates between dispatch ids and typed C++ calls, in both directions. Incoming calls go
 * through a switch that checks the argument count, unpacks each value by kind and only then calls
 * the control, so a malformed call throws before the control is touched. Outgoing events are
 * packed into a value list and handed to a single handler. The name tables serve error messages as
 * well as callers.
 */
#include "seekmill/dispatch.h"

#include <array>
#include <vector>

namespace orv::seekmill {

namespace {

// Indexed by dispatch id minus one, so the order must follow the dispid constants: id 11 reads
// element 10, "DoUpdateManuList".
constexpr std::array<std::string_view, 12> Methods = {
    "SetDbNameAndPath", "DoSeekmill",         "SetFlatFileDir",
    "SetMasterDir",     "DoCopyToMaster",     "SetCatalogueID",
    "SetBuildXrefTable", "DoBuildMasterXRefs", "DoDeleteCatalogueFromSearches",
    "DoTestManuInSearches", "DoUpdateManuList", "DoSetPubSetId"};
constexpr std::array<std::string_view, 6> Events = {"ReportStringOne", "ReportCountOne", "ReportError",
                                                    "ReportCountTwo",  "TestTables",     "ReportStringTwo"};

// Checks one call's argument list and reads it by position. It keeps only a view of the caller's
// values, which must outlive it and any text it returns. Indexes are not range-checked; the count
// given to the constructor is what makes them valid.
class Args {
public:
    Args(int dispid, std::span<const DispatchValue> args, std::size_t count) : dispid_(dispid), args_(args)
    {
        if (args.size() != count)
            throw DispatchError(std::string(methodName(dispid)) + ": expects " + std::to_string(count) +
                                " arguments, got " + std::to_string(args.size()));
    }
    std::string_view text(std::size_t i) const
    {
        if (const auto* s = std::get_if<std::string>(&args_[i]))
            return *s;
        throw wrong(i, "a string");
    }
    std::int32_t number(std::size_t i) const
    {
        // A bool is accepted as 1 or 0, so flag() takes either kind; strings are not converted.
        if (const auto* n = std::get_if<std::int32_t>(&args_[i]))
            return *n;
        if (const auto* b = std::get_if<bool>(&args_[i]))
            return *b ? 1 : 0;
        throw wrong(i, "a number");
    }
    // Nonzero is true.
    bool flag(std::size_t i) const { return number(i) != 0; }

private:
    DispatchError wrong(std::size_t i, const char* kind) const
    {
        // Positions are reported from one: a bad value at index 0 is "argument 1".
        return DispatchError(std::string(methodName(dispid_)) + ": argument " + std::to_string(i + 1) + " must be " +
                             kind);
    }
    int dispid_;
    std::span<const DispatchValue> args_;
};

}  // namespace

std::string_view methodName(int dispid)
{
    // The range test comes before the subtraction, since id 0 would otherwise wrap to a huge
    // index.
    return dispid >= 1 && dispid <= 12 ? Methods[static_cast<std::size_t>(dispid - 1)] : std::string_view();
}

std::string_view eventName(int dispid)
{
    return dispid >= 1 && dispid <= 6 ? Events[static_cast<std::size_t>(dispid - 1)] : std::string_view();
}

DispatchValue invoke(ISeekmill& c, int id, std::span<const DispatchValue> args)
{
    switch (id) {
    case dispid::SetDbNameAndPath:
        c.SetDbNameAndPath(Args(id, args, 1).text(0));
        return {};
    case dispid::DoSeekmill:
        // Built only for its count check, which throws if the host passed any argument.
        Args(id, args, 0);
        c.DoSeekmill();
        return {};
    case dispid::SetFlatFileDir:
        c.SetFlatFileDir(Args(id, args, 1).text(0));
        return {};
    case dispid::SetMasterDir:
        c.SetMasterDir(Args(id, args, 1).text(0));
        return {};
    case dispid::DoCopyToMaster:
        Args(id, args, 0);
        c.DoCopyToMaster();
        return {};
    case dispid::SetCatalogueID:
        c.SetCatalogueID(Args(id, args, 1).number(0));
        return {};
    case dispid::SetBuildXrefTable:
        c.SetBuildXrefTable(Args(id, args, 1).flag(0));
        return {};
    case dispid::DoBuildMasterXRefs:
        Args(id, args, 0);
        c.DoBuildMasterXRefs();
        return {};
    case dispid::DoDeleteCatalogueFromSearches:
        c.DoDeleteCatalogueFromSearches(Args(id, args, 1).number(0));
        return {};
    case dispid::DoTestManuInSearches:
        return c.DoTestManuInSearches(Args(id, args, 1).number(0));
    case dispid::DoUpdateManuList: {
        // One named object, so the count is checked once for all six reads.
        const Args a(id, args, 6);
        return c.DoUpdateManuList(a.flag(0), a.text(1), a.number(2), a.text(3), a.text(4), a.text(5));
    }
    case dispid::DoSetPubSetId:
        c.DoSetPubSetId(Args(id, args, 1).number(0));
        return {};
    default:
        throw DispatchError("no method with dispatch id " + std::to_string(id));
    }
}

void DispatchEventSink::TestTables(std::int32_t val, std::int32_t num)
{
    fire(dispid::TestTables, {val, num});
}

void DispatchEventSink::fire(int id, std::initializer_list<DispatchValue> args)
{
    // Calling an empty std::function would throw, so without a handler events are dropped.
    if (!handler_)
        return;
    // The handler's span points into this local vector, so a handler must copy whatever it keeps
    // after returning.
    const std::vector<DispatchValue> values(args);
    handler_(id, values);
}

}  // namespace orv::seekmill
