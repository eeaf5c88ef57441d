#pragma once

#include <string>

#include "authoring/cad/batchqueues.h"

namespace orv::cad {

// The Batch Processing window (core::Form<frmBatchRender>()) as the batch
// command queues see it: the zoom box TxtZoomBy and the button shown again
// after HideCadButtons. A control the window does not have yet is missing:
// the zoom reads as the failure "Control 'TxtZoomBy' not found" (730), so
// the slide builder starts nothing; a missing button is not shown.
class BatchWindowQueues final : public BatchQueueWindow {
public:
    std::string ZoomText() override;
    void HideCadButtonsShowing(const char* button) override;
};

}  // namespace orv::cad
