#include "TextDocumentFixture.h"

namespace qw::test {

void TextDocumentTest::SetUp() {
  FileSystem = std::make_unique<TLocalFileSystem>();
  SetClient(&Client);
}

void TextDocumentTest::TearDown() {
  Doc = nullptr;
  Pump();  // the view frees its window by a posted message
  DeleteDocumentTextFiles();
  SetClient(nullptr);
  FileSystem.reset();
  FormTest::TearDown();
}

}  // namespace qw::test
