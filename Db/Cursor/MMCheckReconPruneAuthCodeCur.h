#pragma once

// Checks the prune authorisation code recorded for a deduplication store: one row whose isValid
// is 1 when the store's stored code matches the code expected for the store and the own
// installation, else 0 (also when no code is stored).
//
// The expected code is a SHA-1 of the store number and installation number (decimal) joined
// with the installation's authorisation secret, folded to 32 bits. The secret is read from the
// global parameter "DDBRecoveryPruneAuthSecret" rather than written into the query, so no secret
// is built into the library; without that parameter no code validates.

#include "Db/RowModel/RowDeclare.h"

#define MMCheckReconPruneAuthCodeCur_COLUMNS(C) C(isValid, i, 0)
#define MMCheckReconPruneAuthCodeCur_INPUTS(A) A(storeId, i)

MMDB_CURSOR(MMCheckReconPruneAuthCodeCur, "MMCheckReconPruneAuthCodeCur", "i|",
            "SET NOCOUNT ON\n"
            "DECLARE @storeId INT, @code BIGINT, @number INT, @secret VARCHAR(256)\n"
            "SET @storeId = %d\n"
            "SELECT @code = ISNULL(longlongVal, 0) FROM MMEntityProp WHERE EntityType = 3 AND EntityId = @storeId "
            "AND propertyName = 'DDBRecoveryPruneAuthCode' AND TarrovinId = 2\n"
            "SELECT @number = number FROM APP_Tarrovin WHERE id = 2\n"
            "SELECT @secret = value FROM ZTGlobalParam WHERE name = 'DDBRecoveryPruneAuthSecret'\n"
            "IF ISNULL(@code, 0) = 0 OR @secret IS NULL\n"
            "    SELECT 0 AS isValid\n"
            "ELSE\n"
            "    SELECT CASE WHEN @code = (CHECKSUM(HASHBYTES('SHA1', CAST(@storeId AS VARCHAR(12)) + "
            "CAST(@number AS VARCHAR(12)) + @secret)) & 0x7FFFFFFF) THEN 1 ELSE 0 END AS isValid\n"
            "SET NOCOUNT OFF");
