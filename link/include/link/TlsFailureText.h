// What a failed TLS handshake tells of the controller, as the subject of the
// cause the person reads.
#pragma once

#include <string>

// "TLS alert handshake_failure (40)": the alert the controller sent, by the
// name the protocol gives it.
std::string TlsAlertText(int description);
// Whether the alert is the controller's judgement of the workshop's own
// certificate (bad, unknown authority, expired, refused).
bool AlertJudgesOwnCertificate(int description);
// mbed TLS's wording of one of its errors.
std::string TlsErrorText(int error);
