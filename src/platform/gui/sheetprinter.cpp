/*
 * Sets a printer up from a sheet's print settings and opens the print preview, whose pages
 * SheetPainter draws. setupPrinter serves both the preview and any direct print. A responder set
 * by setPreviewResponder takes the sheet instead of the dialog.
 */
#include "platform/gui/sheetprinter.h"
#include "platform/core/datasource.h"
#include "platform/core/paths.h"
#include "platform/gui/window.h"
#include <QPrintPreviewDialog>
#include <QPrinter>

namespace kv {

void setupPrinter(const DataSource &source, QPrinter *printer)
{
    SheetPainter(source).setupDevice(printer);
    const PrintSettings &p = source.printSettings();
    // At least one copy, even when the settings hold 0.
    printer->setCopyCount(qMax(1, p.copies));
    printer->setDocName(p.jobName);
    // A file is used only when printing to file is chosen and a name is given; the name is
    // resolved through paths::resolve.
    if (p.printToFile && !p.fileName.isEmpty())
        printer->setOutputFileName(paths::resolve(p.fileName));
}

namespace {
PreviewResponder &previewResponder()
{
    static PreviewResponder responder;
    return responder;
}
} // namespace

void setPreviewResponder(PreviewResponder responder)
{
    previewResponder() = std::move(responder);
}

void printPreview(const DataSource &source, QWidget *owner)
{
    const OwnDialog own(owner);
    if (const PreviewResponder &responder = previewResponder()) {
        responder(source);
        return;
    }
    QPrinter printer(QPrinter::HighResolution);
    setupPrinter(source, &printer);
    QPrintPreviewDialog dialog(&printer, owner);
    dialog.setWindowTitle(QStringLiteral("打印预览"));
    dialog.resize(900, 700);
    // The dialog asks for paint on each redraw and on printing; a fresh painter draws the pages
    // each time, limited to the pages the user picked when a page range is chosen.
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&source](QPrinter *target) {
        SheetPainter sheet(source);
        if (target->printRange() == QPrinter::PageRange)
            sheet.setPickedPages(target->fromPage(), target->toPage());
        sheet.paint(target);
    });
    dialog.exec();
}

} // namespace kv
