#include "features/attachments/attachments_bar.h"

namespace tavrik::ui {

AttachmentsBar::AttachmentsBar(Providers&, std::optional<QString>, std::optional<QString>, QWidget* parent)
    : QWidget(parent)
{
}

} // namespace tavrik::ui
