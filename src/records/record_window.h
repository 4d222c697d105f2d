#pragma once

#include "app/child_window.h"
#include "records/record_cursor.h"

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QAction;
class QBoxLayout;
class QFormLayout;
class QGridLayout;
class QLabel;
class QLineEdit;
class QTableView;
class QToolBar;

// How "保存" and "删除" of one table's toolbar end.
struct RecordOptions {
    QString savedMessage;            // shown after "保存" stored a row
    QString deletedMessage;          // shown after "删除" deleted a row
    bool savedMessageAlways = false; // "保存完成" even when nothing was stored
    bool reloadAfterSave = false;    // "保存" then reloads the table, first row current
    // A table that grows without bound (members, ledgers): the cursor holds
    // only a page of rows, moves by keyset on `id`, grids fetch pages as they
    // scroll. A small table (the default) is held whole.
    bool large = false;
};

// A child window that maintains tables through record cursors: it builds the
// navigation toolbars, the grids and the labelled fields, and wires them to
// the cursors. Windows differ only by the options and layouts they choose.
class RecordWindow : public ChildWindow {
    Q_OBJECT
public:
    // Items of a navigation toolbar, with their object names and captions:
    // TB_first "第一条", TB_piror "上一条", TB_next "下一条", TB_last "最后一条",
    // TB_add "添加", TB_del "删除", TBItem1 "保存", TB_close "关闭".
    enum class Nav { First, Prior, Next, Last, Add, Del, Save, Close, Separator };
    static QList<Nav> fullBar(); // first … last, add, del, save, close
    static QList<Nav> editBar(); // add, del, save, close

    using Options = RecordOptions;

    struct Column {
        QString field;
        QString caption;
    };

    RecordWindow(AppContext &ctx, const QString &className, const QString &title, QWidget *parent = nullptr);

    // The cursors of this window, in the order they were added.
    const QList<RecordCursor *> &cursors() const { return cursors_; }

    // Toolbar operations, as the toolbar items run them (tests call them too).
    void navigate(RecordCursor *cursor, Nav item);

protected:
    RecordCursor *addCursor(const QString &table, const Options &options = {});
    QToolBar *navigationBar(RecordCursor *cursor, const QList<Nav> &items = fullBar());
    // A toolbar whose items act on the cursor `target` names when an item is
    // pressed (for example the table of the active page).
    QToolBar *navigationBarOn(std::function<RecordCursor *()> target, const QList<Nav> &items);
    QTableView *grid(RecordCursor *cursor, const QList<Column> &columns, bool editable = false);
    // Column behaviour of a grid made by grid(): the cells of `field` are shown
    // through `format` (the model's text for the cell, so also what a screen
    // reader reads; still edited as the plain value); are edited with a pick
    // list of fixed choices; or cannot be edited.
    void formatColumn(QTableView *view, const QString &field, std::function<QString(const QVariant &)> format);
    void pickListColumn(QTableView *view, const QString &field, const QStringList &choices);
    void readOnlyColumn(QTableView *view, const QString &field);
    // A labelled field bound to `field`; the label is the widget's buddy. The
    // widget's objectName becomes `field` unless it already has one.
    // A `hint` (for example a unit) is shown beside the widget.
    QWidget *field(QFormLayout *form, RecordCursor *cursor, const QString &caption, QWidget *widget,
                   const QString &fieldName, const QString &hint = QString());
    // Two columns of labelled fields side by side, appended to `layout`.
    struct FieldColumns {
        QFormLayout *left;
        QFormLayout *right;
    };
    FieldColumns fieldColumns(QBoxLayout *layout, int spacing = 16);
    // A line edit bound to `fieldName`; it holds no more than the column's
    // width in GBK bytes, or `maxLength` GBK bytes when that is less.
    QLineEdit *lineField(QFormLayout *form, RecordCursor *cursor, const QString &caption, const QString &fieldName,
                         int maxLength = 0);
    // Opens every cursor (called once, when the window is first shown).
    virtual void openCursors();
    // Fills pick lists after the cursors are open.
    virtual void fillPickLists() {}

    Options optionsOf(RecordCursor *cursor) const;

    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;

private:
    QList<RecordCursor *> cursors_;
    QHash<RecordCursor *, Options> options_;
    bool opened_ = false;
};
