#pragma once
// The print preview of a sheet: a modal dialog from which the user prints,
// painted by the SheetPainter (platform/core/sheetpainter.h).
#include "platform/core/sheetpainter.h"
#include <functional>

class QPrinter;
class QWidget;

namespace kv {

// Sets a printer up for the sheet: paper, orientation and margins, the
// number of copies and the output file of the print settings.
void setupPrinter(const DataSource &source, QPrinter *printer);
// Opens the modal print preview (QPrintPreviewDialog) from which the user prints.
void printPreview(const DataSource &source, QWidget *owner = nullptr);

// While set, printPreview() hands the sheet to it instead of opening the
// preview (tests); an empty function restores the real preview.
using PreviewResponder = std::function<void(const DataSource &)>;
void setPreviewResponder(PreviewResponder responder);

} // namespace kv
