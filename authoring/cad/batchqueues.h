#pragma once

#include <string>

namespace orv::cad {

// The batch command queues: each builder loads the command queue with the
// steps the client is to carry out on the current CAD item (ItemDbName,
// ItemProductID, CurrentRangePath), names the drawing the client opens
// first, prepares the folders it writes into, and ends the client's wait.
//
// The eleven batch builders prepare before they start anything: a folder
// that cannot be made or an old output that cannot be deleted shows
// "<builder> Error <description><number>" and leaves the queue, the wait and
// the buttons as they were. A folder present in another letter case is
// reused.

// What the builders need of the Batch Processing window.
class BatchQueueWindow {
public:
    virtual ~BatchQueueWindow() = default;
    // The text of the zoom box TxtZoomBy.
    virtual std::string ZoomText() = 0;
    // HideCadButtons, then the one button (cmdDwgImg, cmdBasePoint,
    // cmdExport, cmdRenderSelected) shown again.
    virtual void HideCadButtonsShowing(const char* button) = 0;
};

// The batch report (BatchReportFile): rewritten from empty when opened
// (BatchReportOpen set); lines are Windows-1252. Printing while none is open
// does nothing.
void OpenBatchReport(const std::string& path);
void CloseBatchReport();
bool BatchReportIsOpen();
// Appends the text as it stands (the caller gives the line ends).
void PrintBatchReport(const std::string& text);

void QueueBatchSmallImage(BatchQueueWindow& window);
void QueueBatchLargeImage(BatchQueueWindow& window);
void QueueBatchR12Copy(BatchQueueWindow& window);
// ItemZoom = the number in the zoom box first.
void QueueBatchSlide(BatchQueueWindow& window);
void QueueBatchZeroBasePoints(BatchQueueWindow& window);
void QueueBatchCheckAppids(BatchQueueWindow& window);
void QueueBatchListDimStyles(BatchQueueWindow& window);
void QueueBatchDeleteXdata(BatchQueueWindow& window);
void QueueBatch3dsExport(BatchQueueWindow& window);
void QueueBatchRenderSmall(BatchQueueWindow& window);
void QueueBatchRenderLarge(BatchQueueWindow& window);

// The map check of the item's model: [19, 20] when the model drawing
// exists, then [2000, 21, 20, 2001] over the item's insert rows (opened as
// CadInsertRs); started with -1 when anything was queued, else no wait ends.
void QueueModelMapCheck();
// Every insert row of the catalogue walked by [2000, 21, 20, 2001]; nothing
// when tblAutodesk is empty.
void QueueMapAllInserts();

}  // namespace orv::cad
