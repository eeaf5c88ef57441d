#pragma once

#include <cstdint>

namespace orv::cad {

// The command codes of the CAD link. Codes up to 1000 are answered to the
// CAD-side client by GetInsert; codes above 1000 are steps the program runs
// itself (9999 aside), most of them only from the command queue.
namespace code {
inline constexpr std::int16_t StartQueue = -1;        // drain the queue just filled
inline constexpr std::int16_t ReturnToCad = 0;
inline constexpr std::int16_t SelectComponents = 1;
inline constexpr std::int16_t WriteModel = 2;         // CheckMap: go on
inline constexpr std::int16_t RenderSmall = 3;
inline constexpr std::int16_t RenderLarge = 4;
inline constexpr std::int16_t WriteOutModel = 6;
inline constexpr std::int16_t WriteOutComponent = 8;
inline constexpr std::int16_t InsertComponent = 9;
inline constexpr std::int16_t ModelOpened = 10;
inline constexpr std::int16_t SetUpModel = 11;
inline constexpr std::int16_t Regen = 12;
inline constexpr std::int16_t Render = 13;
inline constexpr std::int16_t Zoom = 14;
inline constexpr std::int16_t SetVpoint = 15;
inline constexpr std::int16_t Pan = 16;
inline constexpr std::int16_t OpenDrawing = 17;       // DoFileLoad runs before it is answered
inline constexpr std::int16_t MapModel = 19;
inline constexpr std::int16_t SaveDrawing = 20;
inline constexpr std::int16_t MapComponent = 21;
inline constexpr std::int16_t MoveToOrigin = 22;
inline constexpr std::int16_t InsertsReady = 23;
inline constexpr std::int16_t SetRenderViewPoint = 24;
inline constexpr std::int16_t SmallImageFromDrawing = 25;
inline constexpr std::int16_t LargeImageFromDrawing = 26;
inline constexpr std::int16_t SaveR12 = 27;
inline constexpr std::int16_t MakeSlide = 28;
inline constexpr std::int16_t MoveToBasePoint = 29;
inline constexpr std::int16_t PickPoint = 31;
inline constexpr std::int16_t PickLineStart = 32;
inline constexpr std::int16_t PickOrientedPoint = 33;
inline constexpr std::int16_t PickOrientedLineStart = 34;
inline constexpr std::int16_t ApplyMaterial = 40;
inline constexpr std::int16_t ReadMaterial = 41;
inline constexpr std::int16_t ZeroBasePoints = 42;
inline constexpr std::int16_t DeleteXdata = 43;
inline constexpr std::int16_t ListAppIds = 44;
inline constexpr std::int16_t ListDimStyles = 45;
inline constexpr std::int16_t SetCompId = 46;
inline constexpr std::int16_t GetCompId = 47;
inline constexpr std::int16_t EditComponent = 48;
inline constexpr std::int16_t SaveProfileDrawing = 49;
inline constexpr std::int16_t SaveItemDrawing = 50;
inline constexpr std::int16_t Export3ds = 51;
inline constexpr std::int16_t PlaceComponentInserts = 60;
inline constexpr std::int16_t PlaceInsertedItems = 61;
inline constexpr std::int16_t PlaceComponentItems = 62;
inline constexpr std::int16_t NothingToDo = 90;
inline constexpr std::int16_t NoVersion = 98;
inline constexpr std::int16_t ModelCancelled = 99;
inline constexpr std::int16_t BatchEnded = 999;
inline constexpr std::int16_t OpenModel = 1000;
inline constexpr std::int16_t InsertItemAsComponent = 1001;
inline constexpr std::int16_t MapWalkFirst = 2000;
inline constexpr std::int16_t MapWalkNext = 2001;
inline constexpr std::int16_t PrepareInserts = 3000;
inline constexpr std::int16_t BatchRenderItem = 4000;
inline constexpr std::int16_t Waiting = 9999;
// The queue steps of the other batch commands (AcadCmdDo).
inline constexpr std::int16_t BatchCommands[] = {5000, 5200, 5300, 5400, 5500, 5700};
// The highest code answered to the client.
inline constexpr std::int16_t LastClientCode = 1000;
}  // namespace code

}  // namespace orv::cad
