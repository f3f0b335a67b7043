# Installation settings fixed for one build. Secrets default to empty and are never logged.
set(TAVRIK_SERVER_URL "http://127.0.0.1:8765" CACHE STRING "Origin of the REST server")
set(TAVRIK_OAUTH_AUTH_HOST "http://127.0.0.1:8765" CACHE STRING "Origin of the identity provider's authorisation endpoint")
set(TAVRIK_OAUTH_TOKEN_HOST "http://127.0.0.1:8765" CACHE STRING "Origin of the identity provider's token endpoint")
set(TAVRIK_OAUTH_CLIENT_ID "" CACHE STRING "OAuth client identifier")
set(TAVRIK_OAUTH_CLIENT_SECRET "" CACHE STRING "OAuth client secret")
set(TAVRIK_NOTIFY_APP_ID "Tavrik" CACHE STRING "Application id for notifications")
set(TAVRIK_NOTIFY_ACTIVATOR_ID "" CACHE STRING "Notification activator id")

# The menu entry, the notifications' desktop-entry hint and the autostart entry (named after the
# application name in lower case) all carry the id in lower case, so the desktop sees one application.
string(TOLOWER "${TAVRIK_NOTIFY_APP_ID}" TAVRIK_DESKTOP_ID)
if(NOT TAVRIK_DESKTOP_ID MATCHES "^[a-z][a-z0-9_-]*(\\.[a-z][a-z0-9_-]*)*$")
    message(FATAL_ERROR "TAVRIK_NOTIFY_APP_ID cannot name a desktop entry: '${TAVRIK_NOTIFY_APP_ID}'")
endif()

set(TAVRIK_GENERATED_DIR ${CMAKE_BINARY_DIR}/generated)
configure_file(${CMAKE_SOURCE_DIR}/cmake/build_settings.h.in ${TAVRIK_GENERATED_DIR}/build_settings.h @ONLY)
