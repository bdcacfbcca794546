/*
 * Draws a row of panels laid out from the bar's left edge, reports mouse moves and button releases
 * over panels as signals, and shows each panel's hint as a tool tip. Every position comes from
 * panelRect, which adds up the widths of the panels before it; panelAt, painting, tool tips, the
 * context menu and the accessible rectangles all go through it. The first bar built installs an
 * accessibility factory that gives each bar a StatusBarAccessible. That interface creates one
 * PanelAccessible per panel index when first asked, and each one reads its panel from the bar
 * through a QPointer whenever it is queried.
 */
#include "platform/StatusBar.h"

#include "platform/Contrast.h"

#include <QAccessible>
#include <QAccessibleWidget>
#include <QContextMenuEvent>
#include <QHelpEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPointer>
#include <QStyleOptionFrame>
#include <QToolTip>
#include <QWindow>

#include <vector>

namespace {

// One panel as screen readers see it: its text, its hint, its place on the screen and, for a
// link, the press that opens it.
class PanelAccessible : public QAccessibleInterface, public QAccessibleActionInterface
{
public:
    PanelAccessible(StatusBar* bar, int index) : m_bar(bar), m_index(index) {}

    // A panel interface is valid only while its bar exists and its index is below the panel count;
    // every query below returns an empty value for an invalid one.
    bool isValid() const override { return m_bar && m_index < m_bar->panelCount(); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return m_bar ? m_bar->window()->windowHandle() : nullptr; }
    QAccessibleInterface* parent() const override
    {
        // The parent is the bar's own interface, which statusBarAccessible below supplies as a
        // StatusBarAccessible.
        return QAccessible::queryAccessibleInterface(m_bar.data());
    }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }

    QString text(QAccessible::Text t) const override
    {
        if (!isValid())
            return QString();
        const StatusPanel& p = m_bar->panel(m_index);
        switch (t) {
        case QAccessible::Name:
            return p.text;
        case QAccessible::Description:
            // Screen readers get the hint trimmed, while the tool tip shows it exactly as stored.
            return p.hint.trimmed();
        default:
            return QString();
        }
    }
    void setText(QAccessible::Text, const QString&) override {}

    QRect rect() const override
    {
        if (!isValid())
            return QRect();
        const QRect r = m_bar->panelRect(m_index);
        // panelRect is in bar coordinates and screen readers want screen coordinates, so only the
        // top-left corner is mapped and the size is kept.
        return QRect(m_bar->mapToGlobal(r.topLeft()), r.size());
    }
    QAccessible::Role role() const override
    {
        return isLink() ? QAccessible::Link : QAccessible::StaticText;
    }
    QAccessible::State state() const override
    {
        QAccessible::State s;
        s.invisible = !m_bar || !m_bar->isVisible();
        s.linked = isLink();
        s.readOnly = true;
        return s;
    }

    void* interface_cast(QAccessible::InterfaceType type) override
    {
        // Only link panels expose the action interface, so a reader offers "press" on links alone.
        if (type == QAccessible::ActionInterface && isLink())
            return static_cast<QAccessibleActionInterface*>(this);
        return nullptr;
    }

    QStringList actionNames() const override
    {
        return isLink() ? QStringList{pressAction()} : QStringList();
    }
    void doAction(const QString& name) override
    {
        if (name == pressAction() && isLink())
            m_bar->pressPanel(m_index);
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    bool isLink() const { return isValid() && m_bar->panel(m_index).link; }

    QPointer<StatusBar> m_bar;
    int m_index;
};

// The bar with its panels as children.
class StatusBarAccessible : public QAccessibleWidget
{
public:
    explicit StatusBarAccessible(StatusBar* bar) : QAccessibleWidget(bar, QAccessible::StatusBar) {}
    ~StatusBarAccessible() override
    {
        // The panel interfaces were registered with Qt, so they are deleted through their ids when
        // the bar's interface goes.
        for (QAccessible::Id id : m_children)
            QAccessible::deleteAccessibleInterface(id);
    }

    int childCount() const override { return bar()->panelCount(); }
    QAccessibleInterface* child(int index) const override
    {
        if (index < 0 || index >= childCount())
            return nullptr;
        // Interfaces are created in index order up to the one asked for, so position i of
        // m_children always holds panel i. For example, a first call to child(2) registers panels
        // 0, 1 and 2, and later calls reuse the same ids.
        while (static_cast<int>(m_children.size()) <= index) {
            const int next = static_cast<int>(m_children.size());
            m_children.push_back(
                QAccessible::registerAccessibleInterface(new PanelAccessible(bar(), next)));
        }
        return QAccessible::accessibleInterface(m_children.at(index));
    }
    int indexOfChild(const QAccessibleInterface* child) const override
    {
        for (int i = 0; i < static_cast<int>(m_children.size()); ++i) {
            if (QAccessible::accessibleInterface(m_children.at(i)) == child)
                return i;
        }
        return -1;
    }
    QAccessibleInterface* childAt(int x, int y) const override
    {
        // Outside every panel, panelAt gives -1, which child() turns into nullptr.
        return child(bar()->panelAt(bar()->mapFromGlobal(QPoint(x, y))));
    }

private:
    StatusBar* bar() const { return static_cast<StatusBar*>(widget()); }

    mutable std::vector<QAccessible::Id> m_children;
};

QAccessibleInterface* statusBarAccessible(const QString& key, QObject* object)
{
    // Any other class or key gets nullptr, which leaves the object to Qt's other factories.
    if (key == QLatin1String("StatusBar"))
        if (auto* bar = qobject_cast<StatusBar*>(object))
            return new StatusBarAccessible(bar);
    return nullptr;
}

} // namespace

StatusBar::StatusBar(QWidget* parent) : QWidget(parent)
{
    // With tracking on, mouseMoved fires even when no button is held.
    setMouseTracking(true);
    setAttribute(Qt::WA_OpaquePaintEvent, false);
    // The function-local static makes sure the factory is installed once per process, however many
    // bars are built; the comma expression only gives the static a value.
    static const bool accessible = (QAccessible::installFactory(statusBarAccessible), true);
    Q_UNUSED(accessible);
}

int StatusBar::addPanel(const StatusPanel& panel)
{
    m_panels.append(panel);
    update();
    return panelCount() - 1;
}

int StatusBar::indexOf(const QString& name) const
{
    for (int i = 0; i < panelCount(); ++i) {
        if (m_panels.at(i).name == name)
            return i;
    }
    return -1;
}

void StatusBar::setPanelText(int index, const QString& text)
{
    // An index out of range or an unchanged text is ignored, so there is no repaint and no
    // accessibility event.
    if (index < 0 || index >= panelCount() || m_panels[index].text == text)
        return;
    m_panels[index].text = text;
    // Only this panel is repainted, because a new text does not move any other panel.
    update(panelRect(index));
    if (QAccessible::isActive()) {
        QAccessibleEvent changed(this, QAccessible::NameChanged);
        changed.setChild(index);
        QAccessible::updateAccessibility(&changed);
    }
}

void StatusBar::setPanelWidth(int index, int width)
{
    if (index < 0 || index >= panelCount() || m_panels[index].width == width)
        return;
    m_panels[index].width = width;
    // The whole bar is repainted because a new width shifts every later panel and changes the last
    // panel's share of the bar.
    update();
}

QRect StatusBar::panelRect(int index) const
{
    int left = 0;
    for (int i = 0; i < index; ++i)
        left += m_panels.at(i).width;
    const bool last = index == panelCount() - 1;
    // For example, with widths 50, 80 and 30 on a bar 200 wide, the last panel starts at 130 and
    // is 70 wide. On a bar 100 wide it still starts at 130, with width 0.
    const int w = last ? std::max(width() - left, 0) : m_panels.at(index).width;
    return QRect(left, 0, w, height());
}

int StatusBar::panelAt(const QPoint& pos) const
{
    for (int i = 0; i < panelCount(); ++i) {
        if (panelRect(i).contains(pos))
            return i;
    }
    return -1;
}

QColor StatusBar::panelTextColor(int index) const
{
    const StatusPanel& p = m_panels.at(index);
    if (!p.color.isValid())
        return palette().color(QPalette::WindowText);
    // A design colour such as the link's blue stays as it is on a light bar and is lightened
    // just enough to be read on a dark one.
    return p.link ? readableOn(p.color, palette().color(backgroundRole())) : p.color;
}

void StatusBar::pressPanel(int index)
{
    // A reader's press becomes a plain left click at the panel's centre, in bar coordinates.
    if (index >= 0 && index < panelCount())
        emit panelClicked(index, Qt::LeftButton, Qt::NoModifier, panelRect(index).center());
}

QSize StatusBar::sizeHint() const
{
    return QSize(200, 19);
}

bool StatusBar::event(QEvent* event)
{
    if (event->type() == QEvent::ToolTip) {
        auto* help = static_cast<QHelpEvent*>(event);
        const int index = panelAt(help->pos());
        // Returning true in both cases keeps QWidget from showing the bar's own tool tip. The else
        // branch hides a hint left over from another panel.
        if (m_showHints && index >= 0 && !m_panels.at(index).hint.isEmpty())
            QToolTip::showText(help->globalPos(), m_panels.at(index).hint, this);
        else
            QToolTip::hideText();
        return true;
    }
    return QWidget::event(event);
}

void StatusBar::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    for (int i = 0; i < panelCount(); ++i) {
        const StatusPanel& p = m_panels.at(i);
        const QRect r = panelRect(i);
        if (p.bevel != StatusPanel::Bevel::None) {
            QStyleOptionFrame frame;
            frame.initFrom(this);
            // The frame is inset by one pixel so that the bevels of neighbouring panels do not
            // touch.
            frame.rect = r.adjusted(1, 1, -1, -1);
            frame.lineWidth = 1;
            frame.state |= p.bevel == StatusPanel::Bevel::Lowered ? QStyle::State_Sunken
                                                                  : QStyle::State_Raised;
            style()->drawPrimitive(QStyle::PE_Frame, &frame, &painter, this);
        }
        painter.setFont(p.ownFont ? p.font : font());
        painter.setPen(panelTextColor(i));
        // The text is inset by 4 pixels on each side and is always centred vertically, whatever
        // the panel's alignment.
        painter.drawText(r.adjusted(4, 0, -4, 0), int(p.alignment | Qt::AlignVCenter), p.text);
    }
}

void StatusBar::contextMenuEvent(QContextMenuEvent* event)
{
    // Over a link the right button's release is a click: the window's context menu, which would
    // come up on the press and take the release, stays away. Elsewhere it is the window's.
    const int index = panelAt(event->pos());
    // A context menu opened from the keyboard is always passed on to the window.
    if (event->reason() == QContextMenuEvent::Mouse && index >= 0 && m_panels.at(index).link)
        event->accept();
    else
        event->ignore();
}

void StatusBar::mouseMoveEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    emit mouseMoved(event->modifiers(), pos.x(), pos.y());
}

void StatusBar::mouseReleaseEvent(QMouseEvent* event)
{
    const QPoint pos = event->position().toPoint();
    const int index = panelAt(pos);
    // No press is tracked, so the release alone decides the click, its button and its panel.
    if (index >= 0)
        emit panelClicked(index, event->button(), event->modifiers(), pos);
}

void StatusBar::resizeEvent(QResizeEvent* event)
{
    // The signal comes after the base handling, so listeners can read the new size.
    QWidget::resizeEvent(event);
    emit resized();
}
