#include "platform/NumEdit.h"

#include "platform/NumberFormat.h"

namespace {

bool isDigit(QChar c)
{
    return c >= u'0' && c <= u'9';
}

} // namespace

NumEdit::NumEdit(QWidget* parent) : FieldEdit(parent)
{
    redraw();
}

void NumEdit::setValue(long double value)
{
    if (value == m_value)
        return;
    m_value = value;
    redraw();
}

std::optional<long double> NumEdit::readText(const QString& text)
{
    const QString t = text.trimmed();
    if (t.isEmpty())
        return 0.0L;
    const QChar point = NumberFormat::decimalSeparator();
    QString reduced;
    bool hasDigit = false;
    for (const QChar c : t) {
        if (isDigit(c)) {
            reduced += c;
            hasDigit = true;
        } else if (c == point) {
            reduced += c;
        }
    }
    if (!hasDigit)
        return std::nullopt;
    const std::optional<long double> number = NumberFormat::tryParseFloat(reduced, point);
    if (!number)
        return std::nullopt;
    if (*number == 0)
        return 0.0L;
    const bool negative = t.startsWith(u'-') || t.endsWith(u'-');
    return negative ? -*number : *number;
}

void NumEdit::redraw()
{
    if (isEntered()) {
        // The same two decimals, rounded the same way, that the field shows out of focus.
        setText(NumberFormat::formatGrouped(NumberFormat::roundCurrency(m_value), 2));
        setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    } else {
        setText(NumberFormat::formatCurrency(m_value));
        setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    }
}

void NumEdit::enterField()
{
    m_lengthLimit = MaxTypedLength;
    redraw();
}

void NumEdit::leaveField()
{
    bool restored = false;
    // An untouched text keeps Value as it was: the text shows only two decimals of it.
    if (isModified()) {
        if (const std::optional<long double> number = readText(text()))
            m_value = *number;
        else
            restored = true;
    }
    redraw();
    reportExit();
    if (restored) {
        // Taken back inside the focus change in progress: the control the user went to is never
        // entered, so it is not left either and its own exit handling does not run.
        setFocus(Qt::OtherFocusReason);
    }
}

QString NumEdit::acceptedPart(const QString& typed)
{
    QString current = text();
    qsizetype caret = cursorPosition();
    if (hasSelectedText()) {
        caret = selectionStart();
        current.remove(caret, selectionLength());
    }
    const QChar point = NumberFormat::decimalSeparator();
    const QChar group = NumberFormat::groupSeparator();
    const QChar minus = u'-';
    QString accepted;
    for (const QChar c : typed) {
        // The limit grows by one for a decimal separator or minus sign typed while the text has
        // none; one that the text already held on entry takes a place of its own.
        const bool widens =
            (c == point && !current.contains(point)) || (c == minus && !current.contains(minus));
        const bool allowed = isDigit(c) || c == group || widens;
        if (!allowed)
            continue;
        const qsizetype limit = m_lengthLimit + (widens ? 1 : 0);
        if (current.size() + 1 > limit)
            continue;
        m_lengthLimit = limit;
        current.insert(caret, c);
        ++caret;
        accepted += c;
    }
    return accepted;
}

void NumEdit::insertFiltered(const QString& text)
{
    if (isReadOnly())
        return;
    const QString accepted = acceptedPart(text);
    if (!accepted.isEmpty())
        insert(accepted);
}
