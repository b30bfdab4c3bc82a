#pragma once
// The print preview of the production documents. Tests replace the modal
// preview with a function that receives the sheet instead.
#include <functional>

class QWidget;

namespace kv {
class DataSource;
}

namespace kv::production {

// Opens the modal print preview of a sheet over `owner`.
void previewSheet(const DataSource &sheet, QWidget *owner);

using PreviewResponder = std::function<void(const DataSource &)>;
// While set, previewSheet() calls it instead of opening the preview; an empty
// function restores the real preview.
void setPreviewResponder(PreviewResponder responder);

} // namespace kv::production
