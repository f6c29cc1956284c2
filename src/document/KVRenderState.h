#pragma once
// What the text objects of a document need to know while it is laid out and
// painted: whether field markers show, the target, and the page being painted.

#include "document/KVTextProperty.h"

#include <QString>

struct KVRenderState
{
    bool fieldMarkersVisible = false;
    KVPaintTarget target = KVPaintTarget::Screen;
    int page = 1;      // 1-based, over the whole document
    int pageCount = 1;
};
