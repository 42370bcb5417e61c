# The end-to-end tests that the i686 tier runs (tests/CMakeLists.txt): the
# whole suite takes too long under qemu-i386. Each line says what it is there
# for; every stage is reached, and every function the setup looks up at run
# time.
set(i686_e2e_subset
  # The harness itself, built for i686 (fakes, UI driver, job objects), the
  # prefix standing for 32-bit Windows, and each run on the system it asks
  # for (a version left in the prefix once made three tests fail here).
  Harness.RecordsDialogsStartedProgramsAndFiles
  Harness.PrefixIsTheSystemTheTierStandsFor
  Harness.EachRunSeesTheSystemItAsksFor
  # Help dialog and its system menu (the dialog framework, window procedures).
  HelpRun.SystemMenuOpensTheAboutBoxOwnedByTheHelpDialog
  # Version gates on each faked Windows version (RtlGetVersion, version
  # structures), the sequence's debug boxes, newer Windows named
  # (IsWow64Process2, GetNativeSystemInfo).
  WindowsVersionGate.AdmitsAndRefusesEachSystemByItsToken
  WindowsVersionGate.DebugBoxesOfTheSequenceInOrder
  NewerWindowsGate.SwitchOnNamesTheRealSystemToTheUserAndTheInstaller
  # The Java run and its properties; drive probing (GetDiskFreeSpaceExA,
  # GlobalMemoryStatusEx); the registry walk in the 32-bit view; the watcher
  # thread (SetWinEventHook) and a hung console window.
  JavaRun.SettingsReachTheInstallerExactly
  JavaRun.DriveItemsForHardDiskEmptyCdRomAndNetworkDrive
  JavaRun.HigherVersionFromTheRegistryWalk
  JavaRun.MissingHomeIsUnpackedBySelfExtractorUnderProgressDialog
  JavaRun.HungConsoleWindowDoesNotHoldTheSetup
  # Prerequisite stages with their restart entry and restart prompt
  # (ws2_32 WSAStartup/WSACleanup, the version library, the setup library).
  DirectXStage.InstallerWindowIsClickedThenRestartIsRegistered
  RestartEntry.WrittenOnlyForAnExistingLastRunFile
  WinsockStage.InstallerWindowClosedOnSuccessAndRestartPromptEndsTheRun
  CRuntimeStage.RedistributableBySystemLanguage
  # -jrejws (SetFileSecurityA; netapi32 for the users' groups).
  JreJwsRun.InstallsTheRuntimeAndConfiguresWebStart
  JreJwsRun.OnlyAdministratorsMayChangeTheLogOnBatch
  # -msi, -u (the environment broadcast) and libraries planted beside setup.exe.
  ConfigRun.MsiPackageIsInstalledAndAwaited
  ConfigRun.EnvironmentBroadcastEndsTheRun
  ConfigRun.LibrariesPlantedBesideTheSetupAreNotLoaded
  # A medium folder outside the code page (the wide path calls).
  FolderNames.MediumOutsideTheCodePageRunsFromItsShortName
  # The shipped one-file starter: packed, run, cleaned up (job objects);
  # planted programs beside the download; damaged downloads and a swapped
  # archive (the seal); its log beside the setup's, and one that is a hard
  # link; dry run; -extract; a pending restart and its resume entry; a
  # download folder and a program name outside the code page (the wide
  # calls); a link planted in the private folder.
  OneFile.*
  # Deployment runs: exit codes, log, dry run, unattended (AttachConsole).
  ExitCode.EachOutcomeOfARun
  Log.NormalRunInOrderAppendedWithSecretsMasked
  DryRun.StartsNothingAndPrintsTheCommandLineANormalRunStarts
  Unattended.NoWindowAndTheDocumentedCode
  # Today's runtimes on a 32-bit system (IsWow64Process says no).
  ModernRuntimes.*
)
