/*
 * Answers the batch queue builders from the Batch Processing form, finding its controls by object
 * name on each call, so no widget pointer is kept between calls.
 */
#include "authoring/cad/batchwindowqueues.h"

#include <QLineEdit>

#include "authoring/cad/cadbuttons.h"
#include "authoring/cad/commandpump.h"
#include "authoring/cad/frm_apply_records_to_drawing.h"
#include "authoring/core/forms.h"

namespace orv::cad {

std::string BatchWindowQueues::ZoomText()
{
    auto* box = core::Form<frmBatchRender>().findChild<QLineEdit*>(QStringLiteral("TxtZoomBy"));
    if (!box)
        throw LinkError(730, "Control 'TxtZoomBy' not found");
    return box->text().toStdString();
}

void BatchWindowQueues::HideCadButtonsShowing(const char* button)
{
    // Hiding comes first; in the other order the requested button could be hidden again.
    HideCadButtons();
    if (QWidget* w = core::Form<frmBatchRender>().findChild<QWidget*>(QString::fromLatin1(button)))
        w->setVisible(true);
}

}  // namespace orv::cad
