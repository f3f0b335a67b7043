#pragma once

class QAbstractItemModel;
class QLabel;
class QListView;
class QStackedWidget;
class QString;
class QWidget;

namespace tavrik::ui {

// The body of a page fetched from the server: a spinner while it loads, the failure in red, or the list.
// A page may add pages of its own (an empty state) to the stack.
struct FetchedBody {
    QStackedWidget* pages;
    QLabel* error;
    QListView* list;

    void showLoading() const;
    void showError(const QString& text) const;
    void showList() const;
};

// The error and the list are named after the page: "people" gives "peopleError" and "peopleList".
FetchedBody makeFetchedBody(const QString& name, QAbstractItemModel* model, QWidget* parent);

} // namespace tavrik::ui
