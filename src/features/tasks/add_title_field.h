#pragma once

#include <QLineEdit>

namespace tavrik::ui {

// The title field of an add row. A plain line edit lets Enter go on to its parents once it has emitted
// returnPressed, so a task row or a dialog behind the row would act on the same key; here it ends in the
// field.
class AddTitleField final : public QLineEdit {
    Q_OBJECT
public:
    explicit AddTitleField(QWidget* parent = nullptr);

protected:
    void keyPressEvent(QKeyEvent* event) override;
};

} // namespace tavrik::ui
