#pragma once

#include <cstdint>
#include <memory>

#include "platform/bus/ddelink.h"

namespace orv::cad {

// What the program sends the CAD program itself, over the conversation
// (the main window's TxtDDElink of old): restart the client's command
// loop, save the current drawing as the scratch drawing, open a drawing or
// start a new one. Every string ends with CR "]".

// The conversation the link uses (not owned by the caller; one per run).
// Until one is installed nothing can be sent: opening fails with 282.
void setDdeLink(std::unique_ptr<bus::DdeLink> link);
bus::DdeLink* ddeLink();

// The client reports its release (13, else 14): AcadVersion = Ver; the
// first call opens the conversation with "AutoCAD.R13.DDE" or
// "AutoCAD.R14.DDE" on "System" (DdeLinkOpen -1). A failure shows
// "GetAcadVersion <description> <number>" and leaves the link closed, so
// the next call tries again.
void GetAcadVersion(std::int16_t Ver);

// Sends "[(TDE)" CR "]". A failure shows "Restart link <description>".
void RestartLink();

// Before GetInsert answers 17: deletes the scratch drawing when it exists,
// sends the save-as for the release, then the open of CadDrawingFile (or a
// new drawing for ""). The first failing step shows "DoFileLoad
// <description>" and nothing more is sent. A drawing or scratch path with
// CR, LF, "[" or "]" in it would end the string early: it fails its step.
void DoFileLoad();

}  // namespace orv::cad
