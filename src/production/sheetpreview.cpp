/*
 * Routes sheet previews through one process-wide responder held in a function-local static.
 * previewSheet calls the responder while it is set, and otherwise opens the real print preview
 * over the owner.
 */
#include "production/sheetpreview.h"
#include "platform/sheetprinter.h"

namespace kv::production {

namespace {
PreviewResponder &responder()
{
    static PreviewResponder r;
    return r;
}
} // namespace

void previewSheet(const DataSource &sheet, QWidget *owner)
{
    if (const PreviewResponder &r = responder()) {
        r(sheet);
        return;
    }
    printPreview(sheet, owner);
}

void setPreviewResponder(PreviewResponder r)
{
    responder() = std::move(r);
}

} // namespace kv::production
