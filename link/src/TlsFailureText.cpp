/*
 * Turns numeric TLS failures into text and picks out the alerts that pass judgement on a
 * certificate. TlsAlertText looks an alert number up in a fixed table, TlsErrorText hands an
 * mbedTLS error code to the library's own formatter, and AlertJudgesOwnCertificate decides from a
 * separate list of alerts. The functions share no changing state and return by value, so they can
 * be called in any order.
 */
#include "link/TlsFailureText.h"

#include <mbedtls/error.h>
#include <mbedtls/ssl.h>

#include <cstdio>

namespace {

struct AlertName {
    int description;
    const char* name;
};

const AlertName kAlertNames[] = {
    {MBEDTLS_SSL_ALERT_MSG_CLOSE_NOTIFY, "close_notify"},
    {MBEDTLS_SSL_ALERT_MSG_UNEXPECTED_MESSAGE, "unexpected_message"},
    {MBEDTLS_SSL_ALERT_MSG_BAD_RECORD_MAC, "bad_record_mac"},
    {MBEDTLS_SSL_ALERT_MSG_DECRYPTION_FAILED, "decryption_failed"},
    {MBEDTLS_SSL_ALERT_MSG_RECORD_OVERFLOW, "record_overflow"},
    {MBEDTLS_SSL_ALERT_MSG_DECOMPRESSION_FAILURE, "decompression_failure"},
    {MBEDTLS_SSL_ALERT_MSG_HANDSHAKE_FAILURE, "handshake_failure"},
    {MBEDTLS_SSL_ALERT_MSG_NO_CERT, "no_certificate"},
    {MBEDTLS_SSL_ALERT_MSG_BAD_CERT, "bad_certificate"},
    {MBEDTLS_SSL_ALERT_MSG_UNSUPPORTED_CERT, "unsupported_certificate"},
    {MBEDTLS_SSL_ALERT_MSG_CERT_REVOKED, "certificate_revoked"},
    {MBEDTLS_SSL_ALERT_MSG_CERT_EXPIRED, "certificate_expired"},
    {MBEDTLS_SSL_ALERT_MSG_CERT_UNKNOWN, "certificate_unknown"},
    {MBEDTLS_SSL_ALERT_MSG_ILLEGAL_PARAMETER, "illegal_parameter"},
    {MBEDTLS_SSL_ALERT_MSG_UNKNOWN_CA, "unknown_ca"},
    {MBEDTLS_SSL_ALERT_MSG_ACCESS_DENIED, "access_denied"},
    {MBEDTLS_SSL_ALERT_MSG_DECODE_ERROR, "decode_error"},
    {MBEDTLS_SSL_ALERT_MSG_DECRYPT_ERROR, "decrypt_error"},
    {MBEDTLS_SSL_ALERT_MSG_EXPORT_RESTRICTION, "export_restriction"},
    {MBEDTLS_SSL_ALERT_MSG_PROTOCOL_VERSION, "protocol_version"},
    {MBEDTLS_SSL_ALERT_MSG_INSUFFICIENT_SECURITY, "insufficient_security"},
    {MBEDTLS_SSL_ALERT_MSG_INTERNAL_ERROR, "internal_error"},
    {MBEDTLS_SSL_ALERT_MSG_INAPROPRIATE_FALLBACK, "inappropriate_fallback"},
    {MBEDTLS_SSL_ALERT_MSG_USER_CANCELED, "user_canceled"},
    {MBEDTLS_SSL_ALERT_MSG_NO_RENEGOTIATION, "no_renegotiation"},
    {MBEDTLS_SSL_ALERT_MSG_UNSUPPORTED_EXT, "unsupported_extension"},
    {MBEDTLS_SSL_ALERT_MSG_UNRECOGNIZED_NAME, "unrecognized_name"},
    {MBEDTLS_SSL_ALERT_MSG_UNKNOWN_PSK_IDENTITY, "unknown_psk_identity"},
    {MBEDTLS_SSL_ALERT_MSG_NO_APPLICATION_PROTOCOL, "no_application_protocol"},
};

} // namespace

std::string TlsAlertText(int description)
{
    // Remains when no entry matches, so an alert outside the table still shows its number: 255
    // gives "TLS alert unknown (255)".
    const char* name = "unknown";
    for (const AlertName& alert : kAlertNames)
        if (alert.description == description)
            name = alert.name;
    // snprintf, not std::to_string: see EndpointText.
    char text[64];
    // The longest table names have 23 characters; with the fixed text and an 11-character int that
    // makes 47, which fits in 64 with the terminator.
    std::snprintf(text, sizeof text, "TLS alert %s (%d)", name, description);
    return text;
}

bool AlertJudgesOwnCertificate(int description)
{
    // Membership here is independent of kAlertNames: handshake_failure has a name there but gives
    // false here, as does a number neither of them lists.
    switch (description) {
    case MBEDTLS_SSL_ALERT_MSG_NO_CERT:
    case MBEDTLS_SSL_ALERT_MSG_BAD_CERT:
    case MBEDTLS_SSL_ALERT_MSG_CERT_REVOKED:
    case MBEDTLS_SSL_ALERT_MSG_CERT_EXPIRED:
    case MBEDTLS_SSL_ALERT_MSG_CERT_UNKNOWN:
    case MBEDTLS_SSL_ALERT_MSG_UNKNOWN_CA:
    case MBEDTLS_SSL_ALERT_MSG_ACCESS_DENIED:
        return true;
    default:
        return false;
    }
}

std::string TlsErrorText(int error)
{
    char text[160];
    // mbedtls_strerror cuts its text to the given size and terminates it, so a long message loses
    // its end instead of overrunning the buffer.
    mbedtls_strerror(error, text, sizeof text);
    return text;
}
