#pragma once
// Viewer tests over real font files: the font node dictionary installed for
// the test (the one before it put back) and a folder for font copies.
#include "appfixture.h"
#include "qzovffotfnodedict.h"

#include <QTemporaryDir>
#include <memory>

struct FontDictionaryTest : WidgetTest {
    std::unique_ptr<QZOVffOTFNodeDict> dict;
    QZOVffNodeDictionary *previous = nullptr;
    QTemporaryDir dir;

    void SetUp() override
    {
        WidgetTest::SetUp();
        dict = std::make_unique<QZOVffOTFNodeDict>();
        previous = nodeDictionary;
        nodeDictionary = dict.get();
    }
    void TearDown() override
    {
        nodeDictionary = previous;
        dict.reset();
        WidgetTest::TearDown();
    }
};
