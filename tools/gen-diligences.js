#!/usr/bin/env node
// Zezevovovo's page is served as one HTML file and six scripts. They are written as smaller fragments
// under pages/diligences/src/, grouped by what they are about (cadre, formats, profils, registres,
// litige, suivi, echanges, assistant), and joined here. The manifest below says which served script
// each fragment goes into and at which place: the load order is written once, here, not in file names.
//   src/html/*.html                 → pages/diligences.html (in name order)
//   MANIFESTE[script]               → pages/diligences/<script>.js (in the listed order)
// A fragment whose first line after its header comment is 'use strict'; is a module: it is served as a
// factory, a function whose parameters are the namespaces it reaches, called at once with them; only
// the names its header lists are reachable from outside (see envelopper). A test calls the same factory
// with the fragments it loads and stand-ins for the rest (tests/js/diligences-charger.js).
// Usage : node tools/gen-diligences.js [dossier pages]   (also called by the embedding step)
'use strict';
const fs = require('fs');
const path = require('path');
const acorn = require('acorn');
const eslintScope = require('eslint-scope');
const globals = require('globals');

// Served script → its fragments (paths under src/), in load order. Every .js under src/ is listed once.
const MANIFESTE = {
  '1-etat-et-profils': [
    'formats/formats.js', 'cadre/etat.js', 'profils/profils.js', 'profils/chiffrement.js', 'profils/pave.js', 'profils/onglets.js',
    'registres/references.js',
  ],
  '2-interface': [
    'cadre/affichage.js', 'cadre/theme.js', 'cadre/navigation.js', 'registres/badges.js',
    'registres/etiquettes.js',
  ],
  '3-dossiers': [
    'formats/echeances.js', 'registres/communs.js', 'registres/formulaires.js', 'registres/societes.js',
    'registres/contrats.js', 'registres/litiges.js', 'registres/consultations.js', 'registres/recherche.js',
    'litige/prescription.js', 'litige/fiche.js', 'litige/frise.js', 'suivi/tableau-regles.js',
    'suivi/tableau-calculs.js', 'cadre/popover.js', 'suivi/accueil.js', 'suivi/alertes.js',
  ],
  '4-outils': [
    'cadre/palette.js', 'echanges/json.js', 'echanges/types.js', 'echanges/csv.js',
    'litige/modeles-historique.js', 'suivi/calendrier.js', 'suivi/statistiques.js', 'suivi/kanban.js',
    'suivi/vue360.js',
  ],
  '5-demarrage': [
    'cadre/menu.js', 'suivi/activite.js', 'cadre/raccourcis.js', 'echanges/page-autonome.js',
    'registres/listes.js', 'litige/point-dossier.js', 'litige/modale-evenement.js', 'litige/checklist.js',
    'suivi/urgences.js', 'suivi/rapport.js',
  ],
  '6-complements': [
    'cadre/demarrage-profil.js', 'cadre/apparence.js', 'cadre/cales.js', 'suivi/journal.js', 'suivi/notes.js',
    'cadre/palette-plus.js', 'assistant/assistant.js', 'echanges/import-csv.js', 'registres/detail.js',
    'echanges/consignes-ia.js', 'litige/pieces-jointes.js', 'litige/temps-honoraires.js',
    'litige/conflits-quantieme.js', 'litige/courriers.js', 'suivi/indicateurs.js', 'suivi/previsionnel.js',
    'suivi/delais-prescription.js', 'echanges/icalendar.js', 'suivi/graphe.js', 'suivi/accueil-demarrage.js',
    'cadre/demarrage.js',
  ],
};
const SCRIPTS = Object.keys(MANIFESTE);

// What the fragments of a folder publish is a member of one object, the folder's namespace: other
// fragments write `renderCtr`, listed in their "Attend", and are served reading `sjRegistres.renderCtr`
// (see reecrire). The names stay those of the functions and fields, only their home changes.
const ESPACES = {
  formats: 'sjFormats', cadre: 'sjCadre', profils: 'sjProfils', registres: 'sjRegistres', litige: 'sjLitige',
  suivi: 'sjSuivi', echanges: 'sjEchanges', assistant: 'sjAssistant',
};
// window holds the namespaces (each served script is a script of its own: the global scope is all they
// share; the tests that drive the page reach the names through them), sjInterne (the names only tests
// reach) and, besides, a published name only where something outside the fragments needs it there:
const FENETRE = {
  openCmd: "navigation.js, la barre commune des pages, ouvre la palette par window.openCmd() quand celle de la suite manque",
};

// Every fragment on disk must be in the manifest, and every listed one must exist: a forgotten file
// would silently vanish from the page.
function verifierManifeste(src) {
  const listes = Object.values(MANIFESTE).flat();
  const surDisque = [];
  for (const d of fs.readdirSync(src, { withFileTypes: true })) {
    if (!d.isDirectory() || d.name === 'html') continue;
    for (const n of fs.readdirSync(path.join(src, d.name))) {
      if (n.endsWith('.js') && !n.startsWith('.')) surDisque.push(d.name + '/' + n);
    }
  }
  const doubles = listes.filter((f, i) => listes.indexOf(f) !== i);
  const absents = listes.filter(f => !surDisque.includes(f));
  const oublies = surDisque.filter(f => !listes.includes(f));
  const fautes = [];
  if (doubles.length) fautes.push('listés deux fois : ' + doubles.join(', '));
  if (absents.length) fautes.push('listés mais absents : ' + absents.join(', '));
  if (oublies.length) fautes.push('absents du manifeste : ' + oublies.join(', '));
  if (fautes.length) throw new Error('[gen-diligences] manifeste : ' + fautes.join(' ; '));
}

// ---- Fragments modules ----
// Header: the comment lines before the first line of code. "Publie : a, b, c." lists the names the
// other fragments see (members of the folder's namespace); "Interne : d, e." the names only tests
// reach, through window.sjInterne; "Attend : f, g." every name of another fragment that this one uses
// (bare, or read as window.f), and the namespace objects it reads itself (sjProfils…). A list may
// go on over the next comment lines and ends with its sentence (a period), or where a line names what
// the fragment waits for (Attend, Appelle, Inscrit, Lit). Remarks in parentheses are ignored.
const FIN_DE_LISTE = /\.(?:\s|$)|\b(?:Attend|Appelle|Inscrit|Interne)\b|\bLit à /;

function entete(texte) {
  const lignes = [];
  for (const l of texte.split('\n')) {
    if (/^\s*\/\//.test(l)) lignes.push(l.replace(/^\s*\/\/\s?/, ''));
    else if (l.trim() !== '') break;
  }
  return lignes.join('\n');
}

// The names listed after `mot` in a header, or [] when the header has no such list.
function listeDeNoms(tete, mot, fragment) {
  const debut = new RegExp(`(?:^|\\.\\s)${mot}(?:\\s*\\([^)]*\\))?\\s*:\\s*`, 'm').exec(tete);
  if (!debut) return [];
  let reste = tete.slice(debut.index + debut[0].length).replace(/\([^)]*\)/g, '');
  const fin = FIN_DE_LISTE.exec(reste);
  if (fin) reste = reste.slice(0, fin.index);
  const noms = reste.split(',').map((n) => n.trim()).filter(Boolean);
  for (const n of noms) {
    if (!/^(?:window\.)?[A-Za-z_$][\w$]*$/.test(n)) {
      throw new Error(`[gen-diligences] ${fragment} : « ${n} » n'est pas un nom dans la liste ${mot}`);
    }
  }
  return noms;
}

// Is the fragment a module? Its first line of code is the directive.
function estModule(texte) {
  const code = texte.split('\n').find((l) => l.trim() !== '' && !/^\s*\/\//.test(l));
  return code !== undefined && /^'use strict';\s*$/.test(code.trim());
}

// Top-level declarations: name → 'const' | 'let' | 'function' | 'class'.
function declarations(programme) {
  const noms = new Map();
  const lier = (p, genre) => {
    if (!p) return;
    if (p.type === 'Identifier') noms.set(p.name, genre);
    else if (p.type === 'ObjectPattern') p.properties.forEach((x) => lier(x.type === 'RestElement' ? x.argument : x.value, genre));
    else if (p.type === 'ArrayPattern') p.elements.forEach((x) => lier(x, genre));
    else if (p.type === 'RestElement') lier(p.argument, genre);
    else if (p.type === 'AssignmentPattern') lier(p.left, genre);
  };
  for (const n of programme.body) {
    if (n.type === 'FunctionDeclaration') noms.set(n.id.name, 'function');
    else if (n.type === 'ClassDeclaration') noms.set(n.id.name, 'class');
    else if (n.type === 'VariableDeclaration') n.declarations.forEach((d) => lier(d.id, n.kind));
  }
  return noms;
}

// Every node of the tree, depth first.
function* noeuds(n) {
  if (!n || typeof n.type !== 'string') return;
  yield n;
  for (const [cle, v] of Object.entries(n)) {
    if (cle === 'loc') continue;
    if (Array.isArray(v)) for (const x of v) yield* noeuds(x);
    else if (v && typeof v === 'object') yield* noeuds(v);
  }
}

// Accessors on `cible` for each name: reads and writes go to the fragment's own binding, so a shared
// `let` keeps one value whoever changes it; a const or class gets no setter. A published function may
// be replaced from outside too (a test observing its calls), hence the allowed function assignment.
function accesseurs(cible, noms, genres) {
  if (!noms.length) return '';
  const lignes = noms.map((n) => {
    const ecrire = genres.get(n) === 'const' || genres.get(n) === 'class' ? '' : ` set: (v) => { ${n} = v; },`;
    return `  ${n}: { get: () => ${n},${ecrire} enumerable: true, configurable: true },`;
  });
  const corps = `Object.defineProperties(${cible}, {\n${lignes.join('\n')}\n});\n`;
  if (!noms.some((n) => genres.get(n) === 'function')) return corps;
  return `/* eslint-disable no-func-assign */\n${corps}/* eslint-enable no-func-assign */\n`;
}

// What a fragment may use without declaring it: the engine's and the browser's globals, and what the
// shared scripts of the page publish (their lists are checked by tests/js/noms-publies.test.js).
const NAVIGATEUR = new Set([...Object.keys(globals.builtin), ...Object.keys(globals.browser)]);
function nomsDuCadre(pages) {
  const tete = path.join(pages, 'diligences', 'src', 'html', '00-tete.html');
  const listes = require(path.resolve(__dirname, '..', 'tests', 'js', 'noms-publies.json'));
  const noms = new Set();
  if (!fs.existsSync(tete)) return noms;
  for (const m of fs.readFileSync(tete, 'utf8').matchAll(/<script src="([^"]+)"/g)) {
    for (const n of listes['pages/' + m[1]] || []) noms.add(n);
  }
  return noms;
}

// The names of other fragments that a fragment uses, each with the line of its first use: the free
// identifiers of its code, and window.x reads of names that some fragment of the page publishes.
function usages(programme, texte, { cadre = new Set(), dePage = new Set() } = {}) {
  dePage = new Set([...dePage, ...Object.values(ESPACES)]);
  const portees = eslintScope.analyze(programme, { ecmaVersion: 2022, sourceType: 'script' });
  const propres = new Set(portees.globalScope.variables.map((v) => v.name));
  const vus = new Map();
  const noter = (nom, debut) => {
    if (propres.has(nom) || vus.has(nom)) return;
    vus.set(nom, texte.slice(0, debut).split('\n').length);
  };
  for (const r of portees.globalScope.through) {
    const nom = r.identifier.name;
    if (!NAVIGATEUR.has(nom) && !cadre.has(nom)) noter(nom, r.identifier.start);
  }
  for (const n of noeuds(programme)) {
    if (n.type === 'MemberExpression' && !n.computed && n.object.type === 'Identifier' && n.object.name === 'window' &&
        dePage.has(n.property.name)) noter(n.property.name, n.property.start);
  }
  return vus;
}

// Throws, naming the fragment, the name and the line, when the fragment uses a name that its header's
// "Attend" list does not give, or lists a name it never uses.
function verifierAttentes(fragment, programme, texte, tete, options) {
  const attendus = new Set(listeDeNoms(tete, 'Attend', fragment));
  const employes = usages(programme, texte, options);
  for (const [nom, ligne] of employes) {
    if (!attendus.has(nom)) {
      throw new Error(`[gen-diligences] ${fragment} : ${nom}, employé à la ligne ${ligne}, n'est ni déclaré ici, ni du navigateur ou du cadre commun, ni listé dans Attend`);
    }
  }
  for (const nom of attendus) {
    if (!employes.has(nom)) throw new Error(`[gen-diligences] ${fragment} : ${nom}, listé dans Attend, n'est jamais employé`);
  }
  return attendus;
}

function ligneDe(texte, position) { return texte.slice(0, position).split('\n').length; }

// Markup never names a function of the page: no on…= attribute, in an HTML fragment or in a string
// of a script. Throws with the fragment and the line (first line of the text: `premiere`).
const GESTIONNAIRE_EN_LIGNE = /<[a-z][^>]*?\son[a-z]+\s*=/i;
function verifierBalisage(fragment, texte, premiere = 1) {
  const m = GESTIONNAIRE_EN_LIGNE.exec(texte);
  if (!m) return;
  const ligne = premiere + texte.slice(0, m.index + m[0].length).split('\n').length - 1;
  throw new Error(`[gen-diligences] ${fragment} : gestionnaire en ligne à la ligne ${ligne} (${m[0].trim().split(/\s+/).pop()}…) : data-action attendu`);
}

// A module fragment as served: its header, then its factory called at once with the namespaces it
// reaches. Any other text is returned unchanged. Throws, naming the fragment and the name, when the
// header lists a name the fragment does not declare at its top level, when the fragment uses var,
// writes a name of its own onto window, or when its uses and its "Attend" list differ (options:
// { cadre, dePage, espaces }, see usages and reecrire).
function envelopper(fragment, texte, options = {}) {
  const f = fabrique(fragment, texte, options);
  if (!f) return texte;
  return f.entete + f.fonction + '(' + f.parametres.join(', ') + ');\n';
}

// The fragment as a factory: { entete, fonction, parametres, publies, attend }, or null for a fragment
// that is not a module. `fonction` is the text of a function expression whose parameters are the
// namespaces named in `parametres`: the fragment's own (where it publishes), sjInterne (where it has
// internal names) and those of the names its "Attend" lists; the page calls it with window's, a test
// with its own.
function fabrique(fragment, texte, options = {}) {
  if (!estModule(texte)) return null;
  const tete = entete(texte);
  let programme;
  try {
    programme = acorn.parse(texte, { ecmaVersion: 'latest', sourceType: 'script', ranges: true });
  } catch (e) {
    throw new Error(`[gen-diligences] ${fragment} : ${e.message}`, { cause: e });
  }
  const genres = declarations(programme);
  const dePage = options.dePage || new Set();
  for (const n of noeuds(programme)) {
    if (n.type === 'VariableDeclaration' && n.kind === 'var') {
      throw new Error(`[gen-diligences] ${fragment} : var à la ligne ${texte.slice(0, n.start).split('\n').length}, const ou let attendu`);
    }
    if (n.type === 'AssignmentExpression' && n.left.type === 'MemberExpression' && !n.left.computed &&
        n.left.object.type === 'Identifier' && n.left.object.name === 'window') {
      const nom = n.left.property.name;
      if (nom.startsWith('_')) {
        throw new Error(`[gen-diligences] ${fragment} : window.${nom} à la ligne ${ligneDe(texte, n.start)} : le balisage agit par data-action (sjActions), sans nom global`);
      }
      if (!dePage.has(nom) && !NAVIGATEUR.has(nom)) {
        throw new Error(`[gen-diligences] ${fragment} : window.${nom} posé à la ligne ${ligneDe(texte, n.start)} : un nom de la page se publie par l'en-tête, dans l'espace de son dossier`);
      }
    }
    const brut = n.type === 'Literal' && typeof n.value === 'string' ? n.value : n.type === 'TemplateElement' ? n.value.raw : null;
    if (brut !== null) verifierBalisage(fragment, brut, ligneDe(texte, n.start));
  }
  const verifier = (mot) => listeDeNoms(tete, mot, fragment).map((nom) => {
    if (nom.startsWith('window.')) {
      throw new Error(`[gen-diligences] ${fragment} : ${nom}, listé dans ${mot} : ce que window garde est dit par FENETRE (tools/gen-diligences.js)`);
    }
    if (!genres.has(nom)) {
      throw new Error(`[gen-diligences] ${fragment} : ${nom}, listé dans ${mot}, n'est pas déclaré au premier niveau`);
    }
    return nom;
  });
  const publies = verifier('Publie');
  const internes = verifier('Interne');
  const attend = verifierAttentes(fragment, programme, texte, tete, options);
  const espace = ESPACES[fragment.split('/')[0]];
  const espaces = options.espaces || new Map();
  const ecrit = reecrire(fragment, programme, texte, espaces);
  const parametres = [];
  const prendre = (e) => { if (e && !parametres.includes(e)) parametres.push(e); };
  if (publies.length) prendre(espace);
  if (internes.length) prendre('sjInterne');
  const autres = [];
  for (const nom of attend) autres.push(Object.values(ESPACES).includes(nom) ? nom : espaces.get(nom));
  autres.filter(Boolean).sort().forEach(prendre);
  const fenetre = espace ? publies.filter((n) => n in FENETRE) : [];
  // The directive stays the function's first statement; the header stays above, as written.
  const directive = /^'use strict';[ \t]*\n?/m.exec(ecrit);
  const avant = ecrit.slice(0, directive.index);
  const apres = ecrit.slice(directive.index + directive[0].length);
  const fonction = `(function (${parametres.join(', ')}) {\n'use strict';\n` + accesseurs(espace || 'window', publies, genres) +
    accesseurs('window', fenetre, genres) + accesseurs('sjInterne', internes, genres) +
    apres + (apres.endsWith('\n') ? '' : '\n') + '})';
  return { entete: avant, fonction, parametres, publies, internes, attend: [...attend] };
}

// The uses of other fragments' names rewritten to their namespace: `renderCtr` becomes
// `sjRegistres.renderCtr`, `window.DB` becomes `sjCadre.DB`, a shorthand `{ DB }` becomes
// `{ DB: sjCadre.DB }`. Only names that a namespace holds (espaces: name → namespace); a name of
// another fragment written by destructuring is refused (it could not be rewritten as a member).
function reecrire(fragment, programme, texte, espaces) {
  if (!espaces.size) return texte;
  const portees = eslintScope.analyze(programme, { ecmaVersion: 2022, sourceType: 'script' });
  const propres = new Set(portees.globalScope.variables.map((v) => v.name));
  // Shorthand properties: of an object written (rewritable), or of a destructuring pattern (null).
  const courts = new Map();
  for (const n of noeuds(programme)) {
    if (n.type === 'ObjectPattern') {
      for (const p of n.properties) if (p.shorthand && p.value && p.value.type === 'Identifier') courts.set(p.value.start, null);
    } else if (n.type === 'Property' && n.shorthand && n.value.type === 'Identifier' && !courts.has(n.value.start)) {
      courts.set(n.value.start, n);
    }
  }
  const changements = [];
  for (const r of portees.globalScope.through) {
    const id = r.identifier, nom = id.name;
    if (propres.has(nom) || !espaces.has(nom)) continue;
    const espace = espaces.get(nom);
    if (courts.has(id.start)) {
      const propriete = courts.get(id.start);
      if (!propriete) throw new Error(`[gen-diligences] ${fragment} : ${nom} déstructuré à la ligne ${ligneDe(texte, id.start)} : nom d'un autre fragment, à lire par son espace`);
      changements.push([propriete.start, propriete.end, `${nom}: ${espace}.${nom}`]);
    } else changements.push([id.start, id.end, `${espace}.${nom}`]);
  }
  for (const n of noeuds(programme)) {
    if (n.type === 'MemberExpression' && !n.computed && n.object.type === 'Identifier' && n.object.name === 'window' &&
        espaces.has(n.property.name) && !propres.has(n.property.name)) {
      changements.push([n.start, n.end, `${espaces.get(n.property.name)}.${n.property.name}`]);
    }
  }
  changements.sort((a, b) => b[0] - a[0]);
  let sortie = texte;
  for (const [debut, fin, par] of changements) sortie = sortie.slice(0, debut) + par + sortie.slice(fin);
  return sortie;
}

// Where each name of the page lives: the namespace of the folder whose fragment publishes it.
function espacesDeLaPage(src) {
  const espaces = new Map();
  for (const nom of Object.values(MANIFESTE).flat()) {
    const espace = ESPACES[nom.split('/')[0]];
    if (!espace) continue;
    const tete = entete(fs.readFileSync(path.join(src, nom), 'utf8'));
    for (const n of listeDeNoms(tete, 'Publie', nom)) espaces.set(n, espace);
  }
  return espaces;
}

// Every name a fragment of the page publishes (its Publie and Interne lists).
function nomsDeLaPage(src) {
  const noms = new Set();
  for (const nom of Object.values(MANIFESTE).flat()) {
    const tete = entete(fs.readFileSync(path.join(src, nom), 'utf8'));
    for (const mot of ['Publie', 'Interne']) listeDeNoms(tete, mot, nom).forEach((n) => noms.add(n.replace(/^window\./, '')));
  }
  return noms;
}

function fragments(dossier, extension) {
  if (!fs.existsSync(dossier)) return [];
  return fs.readdirSync(dossier)
    .filter(n => n.endsWith(extension) && !n.startsWith('.'))
    .sort()
    .map(n => ({ nom: n, texte: fs.readFileSync(path.join(dossier, n), 'utf8') }));
}

// Writes only when the text changed, so that the build does not redo the embedding for nothing.
function ecrire(fichier, texte) {
  if (fs.existsSync(fichier) && fs.readFileSync(fichier, 'utf8') === texte) return false;
  fs.writeFileSync(fichier, texte);
  return true;
}

function joindre(pages = path.resolve(__dirname, '..', 'pages')) {
  const src = path.join(pages, 'diligences', 'src');
  if (!fs.existsSync(src)) return [];
  verifierManifeste(src);
  const ecrits = [];
  const options = { cadre: nomsDuCadre(pages), dePage: nomsDeLaPage(src), espaces: espacesDeLaPage(src) };
  for (const script of SCRIPTS) {
    let texte = `// Fichier produit par tools/gen-diligences.js depuis pages/diligences/src/ (voir son manifeste) : ne pas modifier ici.\n`;
    // The namespaces, and the names only tests reach, made once for the whole page by its first script.
    if (script === SCRIPTS[0]) {
      for (const espace of ['sjInterne', ...Object.values(ESPACES)]) {
        texte += `Object.defineProperty(window, '${espace}', { value: {}, enumerable: true });\n`;
      }
    }
    for (const nom of MANIFESTE[script]) {
      const corps = envelopper(nom, fs.readFileSync(path.join(src, nom), 'utf8'), options);
      texte += `\n// ---- ${nom} ----\n` + corps + (corps.endsWith('\n') ? '' : '\n');
    }
    const sortie = path.join(pages, 'diligences', script + '.js');
    if (ecrire(sortie, texte)) ecrits.push(sortie);
  }
  const html = fragments(path.join(src, 'html'), '.html');
  for (const m of html) verifierBalisage('html/' + m.nom, m.texte);
  if (html.length) {
    const texte = html.map(m => m.texte + (m.texte.endsWith('\n') ? '' : '\n')).join('');
    const sortie = path.join(pages, 'diligences.html');
    if (ecrire(sortie, texte)) ecrits.push(sortie);
  }
  return ecrits;
}

module.exports = {
  joindre, envelopper, fabrique, listeDeNoms, verifierBalisage, usages, nomsDuCadre, nomsDeLaPage, espacesDeLaPage,
  SCRIPTS, MANIFESTE, ESPACES, FENETRE,
};

if (require.main === module) {
  const ecrits = joindre(process.argv[2] ? path.resolve(process.argv[2]) : undefined);
  for (const f of ecrits) console.log(`[gen-diligences] ${path.relative(process.cwd(), f)}`);
}
