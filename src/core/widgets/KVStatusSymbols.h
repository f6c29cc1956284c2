#pragma once
#include <QWidget>

// Panel 2 of the main window's status bar: a lock while the school is
// read-only and, 18 pixels to its right, a funnel while a filter is set.
class TKVStatusSymbols : public QWidget
{
    Q_OBJECT
public:
    explicit TKVStatusSymbols(QWidget *parent = nullptr);
    void setSymbols(bool readOnly, bool filtered);
    bool showsReadOnly() const { return m_readOnly; }
    bool showsFilter() const { return m_filtered; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    bool m_readOnly = false;
    bool m_filtered = false;
};
