// Where the TLS client finds its credentials: three PEM files named in
// section [Link] of K52Comm.ini in the user's config folder
// (TlsCaFile, TlsCertFile, TlsKeyFile; relative names start in that folder).
#pragma once

#include <filesystem>
#include <string>

struct TlsCredentials;

struct TlsCredentialFiles {
    std::filesystem::path caFile;
    std::filesystem::path certFile;
    std::filesystem::path keyFile;
};

// The user's config folder: $XDG_CONFIG_HOME, else ~/.config.
std::filesystem::path UserConfigFolder();

// The settings file itself: K52Comm.ini in the user's config folder.
std::filesystem::path LinkSettingsFile();

// What makes the link speak TLS, for a person to find it: the settings file
// when its section [Link] names one of the credential files, else the default
// folder tls/ beside it when that exists; empty when neither does, and the
// link is plain TCP.
std::filesystem::path TlsSettingsSource();
bool TlsSettingsPresent();

// Reads the settings; a missing file or key gives the defaults tls/ca.pem,
// tls/client.pem and tls/client.key.
TlsCredentialFiles ReadTlsCredentialFiles();

// Which credential file failed to load, and whether it was refused for its mode.
struct CredentialFailure {
    std::filesystem::path file;
    bool keyExposed = false;
};

// Reads the three files; false when one is missing, unreadable or too large,
// or when the key file can be read by group or others (then `problem`, when
// given, names the file and what is wrong with it; `failure`, when given,
// tells the same for the person). The caller owns (and wipes) what was read.
bool LoadTlsCredentials(const TlsCredentialFiles& files, TlsCredentials& credentials,
                        std::string* problem = nullptr, CredentialFailure* failure = nullptr);

// The refusal of a private key file that group or others can read; empty
// when the mode is private or the file is missing.
std::string KeyFileExposure(const std::filesystem::path& keyFile);
