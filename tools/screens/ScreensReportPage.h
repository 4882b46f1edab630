// A report workspace rendered as the printer paints it, as a picture on paper of the given colour; the
// workspace is deleted.
#pragma once

#include "report/TTemplateWorkspace.h"

#include <QLabel>
#include <QPainter>
#include <QPixmap>

inline QWidget* printedPage(TTemplateWorkspace* workspace, const QColor& paper)
{
    QPixmap page(workspace->size());
    page.fill(paper);
    QPainter painter(&page);
    workspace->renderToPainter(&painter, QPoint());
    painter.end();
    delete workspace;
    auto* label = new QLabel;
    label->setPixmap(page);
    label->resize(page.size());
    return label;
}
