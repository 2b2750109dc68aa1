#include "ClavoriumApp.h"

wxIMPLEMENT_APP(ClavoriumApp);
