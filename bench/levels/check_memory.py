#!/usr/bin/env python3
# Peak memory and CPU time of `razirava-levels check` as the number of files
# grows, in each report format: a pack of level files, and files of 1 MiB
# that are no level at all (letters, with a space every 1,970 characters so
# that the level's 532 cells spread over the whole file and nearly every
# character is a finding of its own, the most a file can give). The report
# goes to /dev/null. The figures are the process's own, as GNU time reports
# them (Debian's package "time"): a process started straight from this
# script would count the script's own memory, which it inherits until exec.
# Then the same for `git-setup`'s report (no pattern), which reads every
# tracked .txt: a repository tracking the first 1, 8, 64 of those files (with
# git; skipped without it).
#
#   bench/levels/check_memory.py [BUILD_DIR] [--counts 1,8,64] [--formats lines,json]
import argparse, os, random, shutil, subprocess, sys, tempfile

here = os.path.dirname(os.path.abspath(__file__))
parser = argparse.ArgumentParser()
parser.add_argument('build', nargs='?', default='build-release')
parser.add_argument('--counts', default='1,8,64')
parser.add_argument('--formats', default='lines,json')
args = parser.parse_args()
tool = os.path.realpath(os.path.join(args.build, 'src', 'razirava-levels'))
if not os.access(tool, os.X_OK):
    sys.exit(f'check_memory: no {tool}; build the razirava-levels target first')
gnu_time = '/usr/bin/time'
if not os.access(gnu_time, os.X_OK):
    sys.exit('check_memory: needs GNU time in /usr/bin/time (apt-get install time)')
counts = [int(n) for n in args.counts.split(',')]
formats = args.formats.split(',')


def not_a_level(path, seed):
    rng = random.Random(seed)
    letters = 'abcdfhijklmnopqrstuwxyzABCFHIJKLMNOQRSTUWXYZ0356789'
    size = 1024 * 1024
    text = ''.join(' ' if i % 1970 == 0 else rng.choice(letters) for i in range(size))
    with open(path, 'w') as f:
        f.write(text)


def run(files, report_format):
    return measured([tool, 'check', '--quiet', '--format', report_format, *files])


def measured(command, folder=None, env=None):
    with tempfile.NamedTemporaryFile('r') as figures, open(os.devnull, 'wb') as null:
        status = subprocess.call([gnu_time, '-o', figures.name, '-f', '%x %M %U %S', *command],
                                 stdout=null, stderr=null, cwd=folder, env=env)
        exit_status, peak_kib, user, system = figures.read().split()[-4:]
    if status not in (0, 1):
        sys.exit(f'check_memory: {" ".join(command[:5])} ... exited with {exit_status}')
    return int(peak_kib) / 1024, float(user) + float(system)


with tempfile.TemporaryDirectory() as work:
    pack = os.path.join(work, 'pack')
    subprocess.run([sys.executable, os.path.join(here, 'make_pack.py'), pack, str(max(counts))], check=True)
    levels = sorted(os.path.join(pack, name) for name in os.listdir(pack))
    notes = []
    for n in range(max(counts)):
        notes.append(os.path.join(work, f'notes{n:03}.txt'))
        not_a_level(notes[-1], n)
    print(f'{"files":<28} {"format":<6} {"count":>5} {"peak MiB":>9} {"CPU s":>7}')
    for kind, files in (('levels', levels), ('1 MiB, not a level', notes)):
        for report_format in formats:
            for count in counts:
                peak, cpu = run(files[:count], report_format)
                print(f'{kind:<28} {report_format:<6} {count:>5} {peak:>9.1f} {cpu:>7.2f}', flush=True)

    if shutil.which('git'):
        env = dict(os.environ, HOME=work, GIT_CONFIG_NOSYSTEM='1', GIT_AUTHOR_NAME='bench',
                   GIT_AUTHOR_EMAIL='bench@example.org', GIT_COMMITTER_NAME='bench',
                   GIT_COMMITTER_EMAIL='bench@example.org')
        for name in ('GIT_DIR', 'GIT_WORK_TREE', 'XDG_CONFIG_HOME'):
            env.pop(name, None)
        for count in counts:
            repo = os.path.join(work, f'repo{count}')
            subprocess.run(['git', 'init', '-q', repo], check=True, env=env)
            for note in notes[:count]:
                shutil.copy(note, repo)
            subprocess.run(['git', 'add', '.'], cwd=repo, check=True, env=env)
            subprocess.run(['git', 'commit', '-q', '-m', 'notes'], cwd=repo, check=True, env=env)
            peak, cpu = measured([tool, 'git-setup'], repo, env)
            print(f'{"git-setup, 1 MiB not a level":<28} {"lines":<6} {count:>5} {peak:>9.1f} {cpu:>7.2f}', flush=True)
