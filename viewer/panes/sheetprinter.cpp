/*
 * Lets the user pick a printer, or takes a preset PDF file, and wraps the printer in a device that
 * draws sheet text and pictures. ChoosePrinter hands the QPrinter over to a new QtSheetDevice,
 * which owns it from then on. The device expects StartDocument before any drawing, since that call
 * starts the painter which the pages, texts and pictures go through.
 */
#include "viewer/panes/sheetprinter.h"

#include <QFontMetrics>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>

#include "viewer/panes/qtpanecanvas.h"

namespace orv::viewer {

namespace {

class QtSheetDevice : public SheetDevice {
public:
    explicit QtSheetDevice(std::unique_ptr<QPrinter> printer) : printer_(std::move(printer)) {}
    ~QtSheetDevice() override
    {
        if (painter_.isActive())
            painter_.end();
    }

    int PageWidth() const override { return printer_->pageRect(QPrinter::DevicePixel).toRect().width(); }
    int PageHeight() const override { return printer_->pageRect(QPrinter::DevicePixel).toRect().height(); }
    int FontHeight() const override { return font().pointSize(); }
    TextExtent Measure(std::string_view text) override
    {
        const QFontMetrics metrics = fontMetrics();
        // Before the painter starts, the metrics are made for the printer itself, so widths are in
        // its pixels and not the screen's.
        return {metrics.horizontalAdvance(QString::fromUtf8(text)), metrics.height()};
    }
    bool StartDocument(const std::string& name) override
    {
        // The name has to be set before begin, which starts the job.
        printer_->setDocName(QString::fromStdString(name));
        return painter_.begin(printer_.get());
    }
    // The painter's start opens the first page; later pages are asked for.
    void StartPage() override
    {
        if (pagesStarted_++ > 0)
            printer_->newPage();
    }
    // Ejects nothing: the page break comes with the next StartPage, so no blank page follows the
    // last one.
    bool EndPage() override { return painter_.isActive() && printer_->printerState() != QPrinter::Error; }
    void EndDocument() override { painter_.end(); }
    void DrawText(int x, int y, std::string_view text) override
    {
        // A line break or tab inside a line prints as a blank.
        QString line = QString::fromUtf8(text);
        for (QChar& c : line)
            if (c.unicode() < 32)
                c = QLatin1Char(' ');
        // Qt draws from the baseline while y is the top of the line: with y = 100 and an ascent of
        // 30 the baseline is 130.
        painter_.drawText(x, y + fontMetrics().ascent(), line);
    }
    bool DrawPicture(const PictureBlocks& picture, int x, int y, int width, int height) override
    {
        if (!painter_.isActive() || !picture || width <= 0 || height <= 0)
            return false;
        // Stays alive until the image is drawn, as the reference may point into it.
        QtPaneCanvas canvas;
        const QImage& image = canvas.pictureOf(*picture.info(), picture.bits(), 1);
        if (image.isNull())
            return false;
        // Keeps the smoothing hint from reaching later drawing.
        painter_.save();
        painter_.setRenderHint(QPainter::SmoothPixmapTransform, true);
        painter_.drawImage(QRect(x, y, width, height), image);
        painter_.restore();
        return true;
    }

private:
    QFont font() const { return painter_.isActive() ? painter_.font() : QFont(); }
    QFontMetrics fontMetrics() const
    {
        return painter_.isActive() ? painter_.fontMetrics() : QFontMetrics(QFont(), printer_.get());
    }

    // Declared before the painter, so it is destroyed after it; a painter must not outlive its
    // device.
    std::unique_ptr<QPrinter> printer_;
    QPainter painter_;
    // Never reset, so one device prints one document.
    int pagesStarted_ = 0;
};

}  // namespace

PrinterChoice QtSheetPrinter::ChoosePrinter()
{
    PrinterChoice choice;
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    if (!pdfFile_.empty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        printer->setOutputFileName(QString::fromStdString(pdfFile_));
    } else {
        QPrintDialog dialog(printer.get(), owner_);
        dialog.setObjectName(QStringLiteral("printDialog"));
        // The sheet prints whole, so the choices of a part are switched off.
        dialog.setOption(QAbstractPrintDialog::PrintSelection, false);
        dialog.setOption(QAbstractPrintDialog::PrintPageRange, false);
        dialog.setOption(QAbstractPrintDialog::PrintCurrentPage, false);
        if (dialog.exec() != QDialog::Accepted) {
            choice.outcome = PrinterOutcome::Cancelled;
            return choice;
        }
    }
    // Checked for the PDF file as well as for a printer from the dialog.
    if (!printer->isValid()) {
        choice.outcome = PrinterOutcome::NoDevice;
        return choice;
    }
    choice.outcome = PrinterOutcome::Chosen;
    choice.device = std::make_unique<QtSheetDevice>(std::move(printer));
    return choice;
}

}  // namespace orv::viewer
