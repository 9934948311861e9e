#include "CScrollDrawView.h"

bool CScrollDrawView::s_useOpenGL = false;
