// The one place that includes OpenGL ES 2; the renderer uses nothing beyond ES 2 / WebGL 1.
#pragma once

#include <GLES2/gl2.h>
