/*
 * Tracks whether the results table holds unkept data by watching the model's resets. It asks the
 * closing question either through a test responder or through a Qt message box.
 */
#include "unsaved_results.h"

#include "results_table_model.h"
#include "widgets/messages.h"

#include <QMessageBox>
#include <QPushButton>

namespace siftlab {

namespace {

// A function-local static, so the one responder shared by every instance exists on first use.
UnsavedResults::Responder& responder()
{
    static UnsavedResults::Responder r;
    return r;
}

const QString kQuestion = QStringLiteral("Сохранить результаты?");

} // namespace

UnsavedResults::UnsavedResults(ResultsTableModel& model, QObject* parent)
    : QObject(parent)
    , m_model(model)
{
    // Only modelReset is watched, so the state follows whole-table replacements.
    connect(&m_model, &QAbstractItemModel::modelReset, this, &UnsavedResults::tableChanged);
}

void UnsavedResults::tableChanged()
{
    // m_quiet is nonzero while any UnitsChange lives, and the flag then keeps its value.
    if (m_quiet == 0)
        m_unsaved = m_model.table().hasData();
}

void UnsavedResults::setResponder(Responder r)
{
    responder() = std::move(r);
}

UnsavedResults::Answer UnsavedResults::ask(QWidget* parent)
{
    if (responder())
        return responder()(widgets::kAppCaption, kQuestion);
    QMessageBox box(QMessageBox::Question, widgets::kAppCaption, kQuestion,
        QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel, parent);
    // Russian whether or not Qt's translations are installed.
    box.button(QMessageBox::Yes)->setText(QStringLiteral("Да"));
    box.button(QMessageBox::No)->setText(QStringLiteral("Нет"));
    box.button(QMessageBox::Cancel)->setText(QStringLiteral("Отмена"));
    box.setDefaultButton(QMessageBox::Yes);
    box.setEscapeButton(QMessageBox::Cancel);
    // Any other result, including Esc or closing the box, counts as Cancel.
    switch (box.exec()) {
    case QMessageBox::Yes:
        return Answer::Save;
    case QMessageBox::No:
        return Answer::Discard;
    default:
        return Answer::Cancel;
    }
}

} // namespace siftlab
