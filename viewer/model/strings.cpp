/*
 * Keeps the viewer's texts in one table, finds them by number, and shows the viewer's message
 * boxes or holds them back for a while. ViewerMessage joins the two halves: it takes the box title
 * from the table and checks the file-local holder pointer to see whether a HeldMessages object is
 * collecting. If one is, the box is queued in that object, and show(), called directly or by the
 * destructor, passes the queue through ViewerMessage again once the hold has ended. The pointer is
 * shared without a lock, so all of this has to stay on one thread.
 */
#include "viewer/model/strings.h"

#include <algorithm>
#include <cassert>
#include <iterator>

#include "platform/ui/prompter.h"

namespace orv::viewer {

namespace {

// The view points at a string literal, which lives as long as the program, so a text handed out
// from the table stays valid without being copied.
struct Entry {
    int id;
    std::string_view text;
};

// Sorted by number. Numbers the table lacks are not used by the viewer.
constexpr Entry Table[] = {
    {100, "OLE initialization failed.  Make sure that the OLE libraries are the correct version."},
    {101, "&About ovview..."},
    {102, "Categories"},
    {103, "Search"},
    {104, "View all"},
    {105, "XL Image"},
    {106, "Goto Range"},
    {107, "Exit"},
    {108, "Help"},
    {109, "Contacts"},
    {111, "Couldn't open catalogue database"},
    {112, "Return to selection"},
    {113, "Area"},
    {114, "Style"},
    {115, "Search"},
    {117, "Select an item"},
    {120, "Unknown Words"},
    {121, "Error in search expression"},
    {122, "SERVER FAILED TO EXECUTE SEARCH,\r\n IT RAN OUT OF MEMORY"},
    {123, "Unresolved ambiguous words\r\nin the search"},
    {124, "Please search for one item\r\nat a time"},
    {125, "Mismatch between open and close brackets\r\nPlease ensure '(' matched by ')'"},
    {126, "Error in price phrase in search"},
    {127, "Error in 'to' or 'between' phrase\r\nuse x to y or between x and y"},
    {128, "Error in Component phrase\r\nComponent words must be preceeded or\r\nfollowed by descriptive words"},
    {129, "The search expression did not identify an item or context"},
    {130, "'and' or 'or' usage incorrect"},
    {132, "Date search not valid for this item type"},
    {133, "Problem With Search Database, search failed"},
    {134, "Error in Date format"},
    {135, "Error in numeric phrase"},
    {136, "A date is :-\r\ndd/mm/yyyy, dd mmm yyyy, mmm yyyy, yyyy\r\neg. 1/1/2000, 1 Jan 2000, Jan 2000, 2000\r\n"
          "dd-dd, mmm - mmm, yyyy-yy or yyyy-yyyy\r\nare used for ranges of days, months or years\r\n"
          "eg. 7-21/1/2000, Mar-Jun 2000, 1995-2000\r\nyyyys is used for decades, eg. 1960s\r\n"
          "C, Cent or Century is used for century\r\nFor dates before 1000AD add 'AD' or 'BC'\r\neg. 12C BC, 5 AD"},
    {137, "Too many days in the month.\r\nJan, Mar, May, Jul, Aug, Oct, Dec have 31\r\nApr, Jun, Sep, Nov have 30\r\n"
          "Feb has 28 or 29."},
    {138, "Format is Operator Number\r\nOperator is one of '>','<','=','>=','<='\r\n"
          "'or 'between' A 'and' B or A 'to' B'\r\n'Preceded by 'width','height','depth'\r\n"
          "or followed by 'wide',high','deep'\r\nOr a price phrase\r\nE.G. 'price > 25' or '> \u00a325'\r\n"
          "Or a date or date expression\r\neg. 21/12/1990, Jan 1999, 1960s, 20C\r\n1995 to 1997, 1C BC etc."},
    {139, "Object Components"},
    {141, "no"},
    {142, "image"},
    {143, "found"},
    {144, "Zoom All"},
    {145, "Zoom prev."},
    {146, "No items matching the search found"},
    {147, "Refine"},
    {148, "Select a word to refine the search"},
    {149, "Failed to open search database"},
    {150, "lost"},
    {151, "item"},
    {152, "information"},
    {154, "Microsoft Internet Explorer Multi Media Control not installed.\r\n See readme.txt"},
    {155, "Microsoft Internet Explorer has to be installed to display this item.\r\n See readme.txt"},
    {156, "Credits"},
    {157, "Price search invalid for this item type"},
    {158, "Size search invalid for this item type"},
    {159, "About Orvanta viewer"},
    {160, "The free viewing companion to Orvanta\r\nThis viewer may be freely distributed with a catalogue created "
          "using the Orvanta system\n"},
    {162, "                             Acknowledgements\r\nThis software is based in part on the work of the "
          "Independent JPEG Group"},
    {163, "OK"},
    // The product's copyright notice and the maker's web address.
    {164, "Copyright (C) 2026 the Orvanta developers\r\nAll rights reserved"},
    {165, "Use Orvanta viewer\r\nto view navigate and search Orvanta on Windows Platforms\r\n\r\n\r\n"
          "Use Orvanta creator to create catalogues for Internet Intranet or CD Rom distribution\r\n\r\n"
          "For more information about the Orvanta System visit"},
    {167, "Large image"},
    {168, "Movie"},
    {169, "There is no program association for the file extension."},
    {170, "The desktop failed to launch the application for this file."},
    {171, "www.orvanta.invalid"},
    {173, "o|v Viewer"},
    {188, "Unable to intialise the email system"},
    {189, "Unable to send email"},
    {210, "Print"},
    {211, "Email"},
};

}  // namespace

std::string_view LoadViewerString(int id)
{
    // The binary search depends on the rows being in ascending order of id; a row added out of
    // order can make numbers impossible to find.
    const auto* it = std::lower_bound(std::begin(Table), std::end(Table), id,
                                      [](const Entry& e, int wanted) { return e.id < wanted; });
    // lower_bound stops at the first id that is not below the wanted one, so gaps are caught here:
    // 110 stops at the row for 111 and 212 at the end of the table, and both give an empty view.
    return it != std::end(Table) && it->id == id ? it->text : std::string_view();
}

namespace {

// The object now collecting boxes, or null when boxes are shown at once. Not owning: the
// constructor sets it and show() clears it.
HeldMessages* holder = nullptr;

}  // namespace

HeldMessages::HeldMessages()
{
    // A second object would take the pointer over while the first still had boxes queued. Once the
    // first has called show(), the pointer is null and another may be made.
    assert(!holder && "one HeldMessages at a time");
    holder = this;
}

HeldMessages::~HeldMessages()
{
    // After an earlier show() the queue is empty, so this call shows nothing more.
    show();
}

// The hold ends before the loop runs, because the loop goes back through ViewerMessage, which
// would otherwise queue each box again instead of showing it.
void HeldMessages::show()
{
    // If this object was shown earlier and another has started collecting since, its destructor
    // must leave that other hold alone.
    if (holder == this)
        holder = nullptr;
    holding_ = false;
    // Taken out first: a box's own event loop may bring more.
    std::vector<std::pair<std::string, int>> boxes = std::move(held_);
    held_.clear();
    for (const auto& [text, style] : boxes)
        ViewerMessage(text, style);
}

void ViewerMessage(std::string_view text, int style)
{
    if (holder && holder->holding_) {
        // The text is copied because the caller's view may refer to a temporary string that is
        // gone by the time show() runs.
        holder->held_.emplace_back(std::string(text), style);
        return;
    }
    ui::msgBox(text, style, LoadViewerString(sid::AppTitle));
}

}  // namespace orv::viewer
