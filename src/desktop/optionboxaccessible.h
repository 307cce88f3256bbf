#pragma once
// What a screen reader is told about the option boxes.

// Makes every check box read by its own caption. Qt's own interface names a
// box without a caption after its group's title, so that a hidden option box
// would be read as "Вопрос №N". Installing it again changes nothing.
void InstallOptionBoxAccessible();
