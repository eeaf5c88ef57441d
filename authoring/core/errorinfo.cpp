/*
 * Turns a caught exception into a number with a description and shows the pair in a message box.
 * errorInfoOf picks the source by the exception's runtime type, and path failures go on to
 * fileErrorOf. Before that, reportError hands a write refused for a gone owner to a reporter
 * shared by the whole process, if one is installed.
 */
#include "authoring/core/errorinfo.h"

#include "authoring/base/ownergone.h"
#include "platform/dao/error.h"
#include "platform/ftp/ftpsession.h"
#include "platform/paths/paths.h"
#include "platform/ui/prompter.h"

namespace orv::core {

ErrorInfo fileErrorOf(const paths::PathError& error)
{
    using Kind = paths::PathError::Kind;
    switch (error.kind()) {
    case Kind::NotFound:
        return {76, "Path not found"};
    case Kind::InvalidDrive:
        return {68, "Device unavailable"};
    case Kind::InvalidPath:
    case Kind::UnsafeName:
        return {52, "Bad file name or number"};
    case Kind::AlreadyExists:
        return {58, "File already exists"};
    case Kind::DiskFull:
        return {61, "Disk full"};
    case Kind::AccessDenied:
    case Kind::IoError:
        // Both kinds leave the switch for the shared return below, which also serves a kind not
        // listed above.
        break;
    }
    return {75, "Path/File access error"};
}

std::string ErrorInfo::numberFirst() const
{
    return std::to_string(number) + " " + description;
}

std::string ErrorInfo::descriptionFirst() const
{
    return description + " " + std::to_string(number);
}

ErrorInfo errorInfoOf(const std::exception& error)
{
    // The pointer form of dynamic_cast gives null on a mismatch, so a failed test passes on to the
    // next one instead of throwing.
    if (const auto* e = dynamic_cast<const dao::Error*>(&error))
        return {e->number(), e->description()};
    if (const auto* e = dynamic_cast<const paths::PathError*>(&error))
        return fileErrorOf(*e);
    if (const auto* e = dynamic_cast<const ui::CancelError*>(&error))
        return {e->number(), e->description()};
    if (const auto* e = dynamic_cast<const ftp::Error*>(&error))
        return {e->number(), e->what()};
    return {5, error.what()};
}

namespace {

OwnerGoneReporter& ownerGoneReporter()
{
    // Built on the first call and empty until a reporter is set, which is why reportError tests it
    // before calling.
    static OwnerGoneReporter reporter;
    return reporter;
}

}  // namespace

void setOwnerGoneReporter(OwnerGoneReporter reporter)
{
    ownerGoneReporter() = std::move(reporter);
}

void reportError(const std::exception& error, int style, std::string_view title)
{
    if (const auto* gone = dynamic_cast<const OwnerGone*>(&error); gone && ownerGoneReporter()) {
        ownerGoneReporter()(*gone, style, title);
        return;
    }
    ui::msgBox(errorInfoOf(error).numberFirst(), style, title);
}

}  // namespace orv::core
