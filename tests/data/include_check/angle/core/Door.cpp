#include <ui/PlayUI.h>
