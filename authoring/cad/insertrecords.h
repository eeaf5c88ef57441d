#pragma once

#include <array>
#include <cstdint>
#include <string>

namespace orv::cad {

// Insert records: the parts an item's model is built of, each with the 4 x 4
// matrix the client placed it with. tblAutodesk holds the component
// drawings placed into a model, tblInsertedProducts the items placed into
// it as a whole; both are keyed (ProductID, PartID) and number their parts
// from one counter per item, the tblParams row whose Parameter is the item's
// DbName (IntVal = the next PartID).
//
// The members below are those the client calls; each shows its own message
// on a failure and answers a neutral value, as written at each.
//
// Invariants:
//  (1) Element k of the matrix is row r, column c (1-based) with
//      k = (r - 1) * 4 + (c - 1); Array<r>_<c> of a record holds it.
//  (2) A new part's counter step and its row are one transaction: a failure
//      leaves neither.
//  (3) CadInsertRs and CadInsertedProductsRs live across calls while other
//      statements change their tables; a row deleted meanwhile reads as a
//      database error (3167), never as a stale value.

inline constexpr int InsertMatrixSize = 16;

// The matrix, file name and choice the next record is written with; they
// keep their last values for the whole run.
struct InsertState {
    std::array<double, InsertMatrixSize> InsertMatrix{};
    std::string InsertFileName;
    std::int32_t InsertChoiceID = 0;
};
InsertState& insertState();

// Index outside 0..15: "SetInsertPoint Error Subscript out of range9",
// nothing stored.
void SetInsertPoint(std::int16_t Aindex, double Aval);
// Index outside 0..15: its message, 0.
double GetInsertPoint(std::int16_t Aindex);
void SetInsertName(const std::string& Bname);
void SetInsertChoiceID(std::int32_t ChoiceId);

// A tblAutodesk row (CreateInsertRecord) or tblInsertedProducts row
// (CreateInsertProduct) for the current item (ItemProductID, counter
// ItemDbName) with the matrix and the file name or choice as they stand.
// Failure: " CreateInsertRecord <description>", nothing written.
void CreateInsertRecord();
void CreateInsertProduct();

// The matrix of the current record of CadInsertRs / CadInsertedProductsRs,
// when it has records (queue step 3000 runs SetUpInsert).
void SetUpInsert();
void SetUpProductInsert();

// The drawing path of the current insert record's component (its map flag
// kept); while the batch window drives the link the record's item also
// becomes the current item. Failure: its message and "".
std::string GetBuildFilename();
// FileName of the current insert record; "" after its message.
std::string GetBuildBlockName();
// Moves CadInsertRs on: 1 when a record is current, 0 at the end or after
// "MoveNextComp Error ...".
std::int16_t MoveNextComp();
// Moves CadInsertedProductsRs on: 1 or 0. No handler: a failure (no
// recordset open) throws to the caller.
std::int16_t MoveNextProduct();

// The item of the current inserted-item record's choice; -1 when the choice
// row is gone (CadProdCompChoiceID takes the record's choice either way).
std::int32_t GetInsertProductID();
std::string GetProdCompDbName();
std::int32_t GetProdCompChoiceId();
// Makes the item the insert source: CadModelProductID, CadProdCompDbName,
// its tblAutodesk rows as CadInsertRs; 1 when it has any, else 0 (also for
// an unknown item).
std::int16_t GetCompsForInsertProduct(std::int32_t ProductID);
// Opens the inserted-item records of the choice's item as
// CadInsertedProductsRs; 1 when any, else 0.
std::int16_t GetProdsForInsertProduct(std::int32_t ChoiceId);

}  // namespace orv::cad
