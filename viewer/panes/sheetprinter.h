#pragma once

// The item sheet on a real printer: the print dialog, and the sheet device
// over QPrinter and QPainter. Device units are the printer's pixels at its
// high resolution; the origin is the top left of the printable area. The
// painter keeps the printer's default font: nothing here sets one. Qt
// starts the print job when it takes the printer for drawing, so a printer
// that cannot be drawn on is reported as a job that does not start.

#include <memory>
#include <string>

#include "viewer/app/itemsheet.h"

class QWidget;

namespace orv::viewer {

class QtSheetPrinter : public SheetPrinter {
public:
    // The print dialog's owner window (may be none).
    explicit QtSheetPrinter(QWidget* owner = nullptr) : owner_(owner) {}

    // Prints every following sheet to this PDF file (native path) without
    // showing the dialog; an empty path shows the dialog again.
    void PrintToPdf(std::string path) { pdfFile_ = std::move(path); }

    // Shows the print dialog (print to a PDF file is one of its choices).
    PrinterChoice ChoosePrinter() override;

private:
    QWidget* owner_;
    std::string pdfFile_;
};

}  // namespace orv::viewer
