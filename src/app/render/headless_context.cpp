// EGL surfaceless setup. No pbuffer: the context is made current with no surface at all and
// every frame goes into our own framebuffer object.
#include "app/render/headless_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>

#include <cstdio>
#include <string>

#include "app/render/gl.h"
#include "platform/log.h"

namespace lp::render {
namespace {

// Brings up an ES 2 context through EGL and gives it renderbuffers to draw into. Create goes
// through display, config and context, then calls Resize for the framebuffer, and undoes a
// half-built context with Destroy. The handles live in State, where 0 or an EGL_NO_ value means
// absent, so Destroy may run at any stage and more than once. The framebuffer work acts on
// whichever context is current, so this one must be current before Resize.
void Fail(const std::string& what) {
  char code[16];
  // eglGetError describes the thread's latest EGL call, so Fail has to run before Destroy makes
  // further ones.
  std::snprintf(code, sizeof code, "0x%x", static_cast<unsigned>(eglGetError()));
  Debug::LogError("headless GL: " + what + " (EGL error " + code + ")");
}

// Depth formats from best to always-there; 16 bits alone z-fights over a long track.
constexpr GLenum kDepthFormats[] = {0x81A6 /* DEPTH_COMPONENT24_OES */, GL_DEPTH_COMPONENT16};

}  // namespace

struct HeadlessContext::State {
  EGLDisplay display = EGL_NO_DISPLAY;
  EGLContext context = EGL_NO_CONTEXT;
  GLuint framebuffer = 0;
  GLuint colour = 0;
  GLuint depth = 0;
  int width = 0;
  int height = 0;

  // Needs the context current. The names go back to 0, so a second call deletes nothing and Resize
  // can read a zero framebuffer as failure.
  void DeleteFramebuffer() {
    if (framebuffer != 0) glDeleteFramebuffers(1, &framebuffer);
    if (colour != 0) glDeleteRenderbuffers(1, &colour);
    if (depth != 0) glDeleteRenderbuffers(1, &depth);
    framebuffer = colour = depth = 0;
  }
};

HeadlessContext::HeadlessContext() : state_(std::make_unique<State>()) {}

HeadlessContext::~HeadlessContext() { Destroy(); }

// Starts by destroying what an earlier call made, so calling it again replaces the context.
bool HeadlessContext::Create(int widthPx, int heightPx) {
  Destroy();
  State& s = *state_;
  auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
      eglGetProcAddress("eglGetPlatformDisplayEXT"));
  if (getPlatformDisplay == nullptr) {
    Fail("eglGetPlatformDisplayEXT is missing");
    return false;
  }
  s.display = getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
  if (s.display == EGL_NO_DISPLAY || eglInitialize(s.display, nullptr, nullptr) == EGL_FALSE) {
    Fail("no surfaceless display");
    s.display = EGL_NO_DISPLAY;
    return false;
  }
  // A surface type of 0 asks for no surface support; left out, EGL's default would demand configs
  // that can draw to windows.
  const EGLint configAttributes[] = {EGL_RENDERABLE_TYPE, EGL_OPENGL_ES2_BIT, EGL_SURFACE_TYPE, 0,
                                     EGL_NONE};
  EGLConfig config = nullptr;
  EGLint count = 0;
  if (eglBindAPI(EGL_OPENGL_ES_API) == EGL_FALSE ||
      eglChooseConfig(s.display, configAttributes, &config, 1, &count) == EGL_FALSE || count < 1) {
    Fail("no ES 2 config");
    Destroy();
    return false;
  }
  const EGLint contextAttributes[] = {EGL_CONTEXT_CLIENT_VERSION, 2, EGL_NONE};
  s.context = eglCreateContext(s.display, config, EGL_NO_CONTEXT, contextAttributes);
  if (s.context == EGL_NO_CONTEXT ||
      eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context) == EGL_FALSE) {
    Fail("cannot make an ES 2 context current without a surface");
    Destroy();
    return false;
  }
  if (!Resize(widthPx, heightPx)) {
    Destroy();
    return false;
  }
  return true;
}

// Tries the depth formats in order and keeps the first that gives a complete framebuffer. A size
// of zero or less is refused with the old framebuffer untouched, but once the loop starts the old
// one is gone, so a later failure leaves the context without any.
bool HeadlessContext::Resize(int widthPx, int heightPx) {
  State& s = *state_;
  if (s.context == EGL_NO_CONTEXT || widthPx <= 0 || heightPx <= 0) return false;
  for (GLenum depthFormat : kDepthFormats) {
    s.DeleteFramebuffer();
    glGenFramebuffers(1, &s.framebuffer);
    glGenRenderbuffers(1, &s.colour);
    glGenRenderbuffers(1, &s.depth);
    glBindRenderbuffer(GL_RENDERBUFFER, s.colour);
    // RGBA8 is an ES 2 extension (OES_rgb8_rgba8) that Mesa always has; RGBA4 would band.
    constexpr GLenum kRgba8 = 0x8058;
    glRenderbufferStorage(GL_RENDERBUFFER, kRgba8, widthPx, heightPx);
    glBindRenderbuffer(GL_RENDERBUFFER, s.depth);
    glRenderbufferStorage(GL_RENDERBUFFER, depthFormat, widthPx, heightPx);
    glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, s.colour);
    glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, s.depth);
    // Clears errors such as the one an unsupported depth format raises, so later error checks
    // don't see them; the completeness test below decides.
    while (glGetError() != GL_NO_ERROR) {
    }
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) break;
    s.DeleteFramebuffer();
  }
  if (s.framebuffer == 0) {
    Debug::LogError("headless GL: the " + std::to_string(widthPx) + "x" + std::to_string(heightPx) +
                    " framebuffer is incomplete");
    return false;
  }
  s.width = widthPx;
  s.height = heightPx;
  return true;
}

// Binds the framebuffer as well, because drawing code may have bound another one in this context
// since.
void HeadlessContext::MakeCurrent() {
  State& s = *state_;
  if (s.context == EGL_NO_CONTEXT) return;
  eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context);
  glBindFramebuffer(GL_FRAMEBUFFER, s.framebuffer);
}

void HeadlessContext::Destroy() {
  State& s = *state_;
  if (s.context != EGL_NO_CONTEXT) {
    // GL deletes names in the current context, so this one must be current first, or another
    // context's objects could be hit.
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, s.context);
    s.DeleteFramebuffer();
    // EGL puts off destroying a context that is still current, so it is let go first. The thread
    // is left with no current context.
    eglMakeCurrent(s.display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
    eglDestroyContext(s.display, s.context);
  }
  // The surfaceless display is one per process and other contexts may share it, so it stays
  // initialised; the process end cleans it up.
  s.display = EGL_NO_DISPLAY;
  s.context = EGL_NO_CONTEXT;
  s.width = s.height = 0;
}

bool HeadlessContext::IsCurrent() const {
  // With nothing current EGL returns EGL_NO_CONTEXT, which would equal the handle of an object
  // never created; the first test rules that out.
  return state_->context != EGL_NO_CONTEXT && eglGetCurrentContext() == state_->context;
}

bool HeadlessContext::Valid() const {
  // A failed Resize can leave a live context with no framebuffer, so both are tested.
  return state_->context != EGL_NO_CONTEXT && state_->framebuffer != 0;
}
int HeadlessContext::Width() const { return state_->width; }
int HeadlessContext::Height() const { return state_->height; }

}  // namespace lp::render
