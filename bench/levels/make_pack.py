#!/usr/bin/env python3
# Writes a pack of generated level files for the level-pack benchmarks, as a
# team keeps one: mostly sound levels of varied content, one in ten with a
# mistake the check reports (a second bear, a short line, a note after the
# last row, a candy walled in); with "sound", none.
#
#   bench/levels/make_pack.py FOLDER COUNT [sound]
import os, random, sys
folder, count = sys.argv[1], int(sys.argv[2])
sound = sys.argv[3:] == ['sound']
os.mkdir(folder)
rng = random.Random(17)
# Floors of varied material on every fourth row, the bear on the top one:
# it can drop through anything but a solid brick, so every candy standing on
# a floor is in reach. Each floor keeps ordinary bricks somewhere to drop through.
def floor():
    cells = []
    while len(cells) < 28:
        kind = rng.choice('**@#|<>^v'.replace(cells[-1] if cells else ' ', ''))
        cells += [kind] * rng.randrange(1, 5)
    cells = cells[:28]
    cells[rng.randrange(28)] = '*'
    return cells
for n in range(count):
    rows = [[' '] * 28 for _ in range(19)]
    for y in (4, 8, 12, 16, 18):
        rows[y] = floor()
    for ch in 'GGGEEE12--' [:rng.randrange(3, 11)]:
        rows[rng.choice((7, 11, 15, 17))][rng.randrange(28)] = ch
    rows[3][rng.randrange(28)] = 'P'
    rows[rng.choice((7, 11, 15, 17))][rng.randrange(28)] = 'D'
    rows[17][rng.randrange(28)] = 'G'
    lines = [''.join(r) for r in rows]
    mistake = rng.randrange(4) if n % 10 == 9 and not sound else None
    if mistake == 0:
        lines[0] = 'G' + lines[0][1:]  # above the bear, no ladder up
    elif mistake == 1:
        lines[1] = 'P' + lines[1][1:]
    elif mistake == 2:
        lines[7] = lines[7][:-1]
    elif mistake == 3:
        lines.append('made by the generator')
    text = '\n'.join(lines) + '\n'
    with open(os.path.join(folder, 'level%05d.txt' % n), 'w', newline='') as f:
        f.write(text)
