// The commands "create_opening_book" and "create_opening_book_old": the
// games are replayed on the game position, and the engine plays from the
// new book afterwards.
#include "driver/book_creation.h"
#include "driver/engine.h"

void CEngine::CreateOpeningBook(const std::string& inputFile, const std::string& outputFile) {
  ::CreateOpeningBook(position, inputFile, outputFile);
}

void CEngine::CreateOpeningBookOld(const std::string& inputFile, const std::string& outputFile) {
  ::CreateOpeningBookOld(position, inputFile, outputFile);
}
