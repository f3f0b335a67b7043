#pragma once

#include <QImage>
#include <QSize>

namespace tavrik::ui {

// The middle of a picture scaled smoothly to cover a box of that many device pixels, cut to the box. A
// picture of few colours (a palette of one bit, say) takes full colour first: scaled as it is, it keeps
// only its own colours and its soft edges turn hard.
QImage coverImage(const QImage& picture, const QSize& pixels);

} // namespace tavrik::ui
