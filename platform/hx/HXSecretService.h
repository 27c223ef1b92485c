// The calls of the Secret Service module (platform/secretservice), which the secure store loads
// on first use. Each answers an HXSecureStore::Status as an int; names, secrets and labels are
// UTF-8. Called on the store's worker only.
#pragma once

extern "C" {
// *secret: the secret found (free it with hxSecretServiceFree), else null.
int hxSecretServiceLookup(const char *name, char **secret);
int hxSecretServiceStore(const char *name, const char *secret, const char *label);
int hxSecretServiceClear(const char *name);
// Wipes and frees a secret the lookup gave.
void hxSecretServiceFree(char *secret);
// *names: the names of every item this program stored, null-terminated (free it with
// hxSecretServiceFreeNames); secrets are not read.
int hxSecretServiceNames(char ***names);
void hxSecretServiceFreeNames(char **names);
}

// The module's file name, beside the object library's own.
#define HX_SECRET_SERVICE_MODULE "libfendrel_secretservice.so"
