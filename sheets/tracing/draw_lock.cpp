/*
 * Defines the one mutex shared by the view's paint and the animation's quad fills.
 */
#include "sheets/tracing/draw_lock.h"

std::mutex g_drawLock;
