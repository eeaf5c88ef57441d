/*
 * Supplies the add routines with a message box, a check on file names and a comparison of two
 * files. The comparison turns times and sizes into text only when the files differ, ready for a
 * dialog that sets them side by side.
 */
#include "authoring/attachments/filecompare.h"

#include <ctime>

#include "authoring/base/textchecks.h"
#include "platform/paths/paths.h"

namespace orv::attachments::detail {

namespace {

// The cast drops the fraction: 10.1 s and 10.9 s both give 10 and count as equal, while 10.9 s and
// 11.0 s differ.
std::int64_t wholeSeconds(std::chrono::system_clock::time_point t)
{
    return std::chrono::duration_cast<std::chrono::seconds>(t.time_since_epoch()).count();
}

// The general date and time form: day/month/year and the time.
std::string dateTimeText(std::chrono::system_clock::time_point t)
{
    const std::time_t seconds = static_cast<std::time_t>(wholeSeconds(t));
    std::tm local{};
    localtime_r(&seconds, &local);
    // A text such as 05/03/2024 14:07:09 takes 19 characters and the terminating zero, so 32 is
    // enough.
    char buffer[32];
    std::strftime(buffer, sizeof buffer, "%d/%m/%Y %H:%M:%S", &local);
    return buffer;
}

}  // namespace

void tell(std::string text, ui::Icon icon, std::string title)
{
    ui::MessageRequest request;
    request.text = std::move(text);
    request.title = std::move(title);
    request.icon = icon;
    ui::prompter().message(request);
}

bool nameNeedsRename(const std::string& name)
{
    return !core::IsValidFileName(name, false) || name.size() > MaxCopiedName || !paths::isSafeComponent(name);
}

// clash is written only when the result is false; on a match it keeps what the caller had in it.
bool sameTimeAndSize(const std::string& stored, const std::string& chosen, const std::string& storedName,
                     FileClash& clash)
{
    const auto storedTime = paths::modificationTime(stored);
    const auto chosenTime = paths::modificationTime(chosen);
    const auto storedSize = paths::fileSize(stored);
    const auto chosenSize = paths::fileSize(chosen);
    if (wholeSeconds(storedTime) == wholeSeconds(chosenTime) && storedSize == chosenSize)
        return true;
    clash = {storedName, dateTimeText(storedTime), dateTimeText(chosenTime), std::to_string(storedSize),
             std::to_string(chosenSize)};
    return false;
}

}  // namespace orv::attachments::detail
