/*
 * Fills the update settings from build-time macros, leaving the trust store empty.
 */
#include "UpdateServer.h"

#include "BuildSettings.h"

UpdateServer UpdateServer::Built()
{
    return {CLAVORIUM_UPDATE_HOST, CLAVORIUM_UPDATE_PUBLIC_KEY, wxString()};
}
