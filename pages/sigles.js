// sigles.js — les abréviations juridiques de la page, expliquées. Dans tout texte hors des champs,
// listes de choix, code, images et zones [data-sans-sigles], chaque abréviation connue est marquée
// (<abbr class="sigle">) : la première visible de chacune est écrite en entier (sauf dans les boutons,
// liens, étiquettes, cellules et en-têtes de tableau et badges), les autres s'expliquent au survol, au toucher et
// au focus clavier. Chaque [data-lexique-de="<sélecteur>"] reçoit la légende des abréviations de la
// zone désignée, et se cache quand il n'y en a pas.
// Publie : window.OrdalisSigles { LISTE, sens(sigle), passer() }. Chargé en defer.
// Coupe des nœuds de texte et pose des attributs ; jamais innerHTML. Ses propres changements sont
// retirés de la file de l'observateur (takeRecords) : aucun passage ne se relance lui-même.
(function (global) {
  'use strict';
  const LISTE = [
    ['C. civ.', 'Code civil'],
    ['C. com.', 'Code de commerce'],
    ['C. trav.', 'Code du travail'],
    ['C. pén.', 'Code pénal'],
    ['C. consom.', 'Code de la consommation'],
    ['CPC', 'Code de procédure civile'],
    ['CPP', 'Code de procédure pénale'],
    ['CPCE', 'Code des procédures civiles d’exécution'],
    ['CGI', 'Code général des impôts'],
    ['LPF', 'Livre des procédures fiscales'],
    ['CGCT', 'Code général des collectivités territoriales'],
    ['CJA', 'Code de justice administrative'],
    ['CSS', 'Code de la sécurité sociale'],
    ['CCP', 'Code de la commande publique'],
    ['Cass.', 'Cour de cassation'],
    ['Civ. 1re', 'première chambre civile de la Cour de cassation'],
    ['Civ. 2e', 'deuxième chambre civile de la Cour de cassation'],
    ['Civ. 3e', 'troisième chambre civile de la Cour de cassation'],
    ['Com.', 'chambre commerciale de la Cour de cassation'],
    ['Soc.', 'chambre sociale de la Cour de cassation'],
    ['Crim.', 'chambre criminelle de la Cour de cassation'],
    ['Ass. plén.', 'assemblée plénière de la Cour de cassation'],
    ['Ch. mixte', 'chambre mixte de la Cour de cassation'],
    ['CE', 'Conseil d’État'],
    ['CA', 'cour d’appel'],
    ['CAA', 'cour administrative d’appel'],
    ['TA', 'tribunal administratif'],
    ['TJ', 'tribunal judiciaire'],
    ['TC', 'tribunal de commerce'],
    ['TAE', 'tribunal des activités économiques'],
    ['CPH', 'conseil de prud’hommes'],
    ['JAF', 'juge aux affaires familiales'],
    ['JEX', 'juge de l’exécution'],
    ['JLD', 'juge des libertés et de la détention'],
    ['CEDH', 'Cour (ou Convention) européenne des droits de l’homme'],
    ['CJUE', 'Cour de justice de l’Union européenne'],
    ['TFUE', 'Traité sur le fonctionnement de l’Union européenne'],
    ['DDHC', 'Déclaration des droits de l’homme et du citoyen'],
    ['QPC', 'question prioritaire de constitutionnalité'],
    ['RG', 'numéro de rôle général'],
    ['LRAR', 'lettre recommandée avec avis de réception'],
    ['AR', 'avis de réception'],
    ['RPVA', 'réseau privé virtuel des avocats'],
    ['RCS', 'registre du commerce et des sociétés'],
    ['SAS', 'société par actions simplifiée'],
    ['SARL', 'société à responsabilité limitée'],
    ['CSE', 'comité social et économique'],
    ['PSE', 'plan de sauvegarde de l’emploi'],
    ['DREETS', 'direction régionale de l’économie, de l’emploi, du travail et des solidarités'],
    ['OQTF', 'obligation de quitter le territoire français'],
  ];
  const SENS = new Map(LISTE);
  function sens(sigle) { return SENS.get(sigle) || ''; }

  const echapper = s => s.replace(/[.*+?^${}()|[\]\\]/g, '\\$&');
  const MOTIF = new RegExp('(?<![\\p{L}\\p{N}])(?:' +
    LISTE.map(([s]) => s).sort((a, b) => b.length - a.length).map(echapper).join('|') +
    ')(?![\\p{L}\\p{N}])', 'gu');

  global.OrdalisSigles = { LISTE, sens, passer: () => {} };
  const doc = global.document;
  if (!doc || typeof global.MutationObserver !== 'function') return;

  const EXCLUS = 'script, style, noscript, template, input, textarea, select, option, datalist, code, pre, kbd, samp, img, svg, canvas, picture, abbr, [contenteditable=""], [contenteditable="true"], [data-sans-sigles], .sigle-plein';
  // Une cellule de tableau non plus : ses colonnes sont mesurées avant ce passage, et la légende de la
  // liste dit déjà le sens.
  const SANS_DEVELOPPEMENT = 'button, a, label, th, td, .badge, [role="button"], [role="tab"], summary';
  const developpes = new Map(); // sigle → élément écrit en entier, tant qu'il est dans la page

  function visible(e) { return !!e && e.getClientRects().length > 0; }

  function peutDevelopper(sigle, parent) {
    if (parent.closest(SANS_DEVELOPPEMENT) || !visible(parent)) return false;
    const deja = developpes.get(sigle);
    return !(deja && deja.isConnected && visible(deja));
  }

  function marquer(texte) {
    const parent = texte.parentElement;
    const valeur = texte.data;
    const morceaux = [];
    const iciDeja = new Set(); // développés dans ce même nœud, pas encore insérés
    let debut = 0;
    MOTIF.lastIndex = 0;
    let m;
    while ((m = MOTIF.exec(valeur))) {
      const sigle = m[0];
      if (m.index > debut) morceaux.push(doc.createTextNode(valeur.slice(debut, m.index)));
      const abbr = doc.createElement('abbr');
      abbr.className = 'sigle';
      abbr.title = SENS.get(sigle);
      abbr.setAttribute('data-sigle', sigle);
      if (!parent.closest('button, a, [role="button"], summary, label')) abbr.tabIndex = 0;
      abbr.textContent = sigle;
      morceaux.push(abbr);
      if (!iciDeja.has(sigle) && peutDevelopper(sigle, parent)) {
        iciDeja.add(sigle);
        const plein = doc.createElement('span');
        plein.className = 'sigle-plein';
        plein.textContent = ' (' + SENS.get(sigle) + ')';
        morceaux.push(plein);
        developpes.set(sigle, plein);
      }
      debut = m.index + sigle.length;
    }
    if (!morceaux.length) return;
    if (debut < valeur.length) morceaux.push(doc.createTextNode(valeur.slice(debut)));
    texte.replaceWith(...morceaux);
  }

  // Textes à marquer sous `racine` (élément ou texte), ajoutés à `liste`. Un élément exclu écarte
  // tout ce qu'il contient sans y descendre (les noms d'un graphe SVG, les options d'une liste).
  function textesAMarquer(racine, liste) {
    const aMarquer = (n) => { MOTIF.lastIndex = 0; return MOTIF.test(n.data); };
    if (racine.nodeType === 3) {
      const p = racine.parentElement;
      if (p && aMarquer(racine) && !p.closest(EXCLUS)) liste.push(racine);
      return liste;
    }
    if (racine.nodeType !== 1 || racine.closest(EXCLUS)) return liste;
    const marcheur = doc.createTreeWalker(racine, 5, {
      acceptNode(n) {
        if (n.nodeType === 1) return n.matches(EXCLUS) ? 2 : 3;
        return aMarquer(n) ? 1 : 3;
      },
    });
    while (marcheur.nextNode()) liste.push(marcheur.currentNode);
    return liste;
  }

  function zoneDe(hote) {
    try { return doc.querySelector(hote.getAttribute('data-lexique-de')); } catch (e) { return null; }
  }

  function legende(hote) {
    const zone = zoneDe(hote);
    const vus = new Set();
    if (zone) {
      zone.querySelectorAll('abbr.sigle[data-sigle]').forEach(a => {
        if (visible(a)) vus.add(a.getAttribute('data-sigle'));
      });
    }
    const sigles = [...vus].sort((a, b) => a.localeCompare(b, 'fr'));
    const signature = sigles.join('\n');
    hote.setAttribute('data-sans-sigles', '');
    if (hote.getAttribute('data-legende') === signature && hote.childNodes.length === (sigles.length ? 2 : 0)) return;
    hote.setAttribute('data-legende', signature);
    if (!sigles.length) { hote.replaceChildren(); hote.hidden = true; return; }
    const titre = doc.createElement('b');
    titre.textContent = 'Abréviations de cette liste';
    hote.replaceChildren(titre, doc.createTextNode(' : ' + sigles.map(s => s + ' = ' + SENS.get(s)).join(' · ')));
    hote.hidden = false;
  }

  let observateur = null;
  function passer() {
    textesAMarquer(doc.body, []).forEach(marquer);
    doc.querySelectorAll('[data-lexique-de]').forEach(legende);
    if (observateur) observateur.takeRecords();
  }

  // Ce qui a changé depuis le dernier passage : nœuds ajoutés et textes modifiés (à marquer), parents
  // d'un retrait (pour les légendes). Repasser sur toute la page à chaque changement coûtait des
  // dizaines de millisecondes à chaque geste sur un portefeuille de quelques milliers de dossiers.
  const ajoutes = new Set();
  const touches = new Set();
  function noter(enregistrements) {
    for (const e of enregistrements) {
      if (e.type === 'characterData') { ajoutes.add(e.target); continue; }
      for (const n of e.addedNodes) ajoutes.add(n);
      if (e.removedNodes.length) touches.add(e.target);
    }
  }
  function dansUnAutre(n) {
    for (let p = n.parentNode; p; p = p.parentNode) if (ajoutes.has(p)) return true;
    return false;
  }
  function passerChangements() {
    const liste = [];
    const changes = [...touches];
    for (const n of ajoutes) {
      if (!n.isConnected || dansUnAutre(n)) continue;
      changes.push(n);
      textesAMarquer(n, liste);
    }
    ajoutes.clear();
    touches.clear();
    liste.forEach(marquer);
    doc.querySelectorAll('[data-lexique-de]').forEach(hote => {
      const zone = zoneDe(hote);
      if (!zone || changes.some(n => zone.contains(n) || n.contains(zone))) legende(hote);
    });
    if (observateur) observateur.takeRecords();
  }
  global.OrdalisSigles.passer = passer;

  // Bulle d'explication au focus clavier et au toucher (le survol a le title).
  let bulle = null;
  function montrer(abbr) {
    if (!bulle) {
      bulle = doc.createElement('div');
      bulle.className = 'sigle-bulle';
      bulle.setAttribute('role', 'tooltip');
      bulle.setAttribute('data-sans-sigles', '');
      bulle.style.cssText = 'position:absolute;z-index:3000;max-width:280px;padding:6px 10px;border-radius:8px;background:#16161C;color:#F7F6F2;font-size:13px;line-height:1.4;box-shadow:0 6px 20px rgba(0,0,0,.25)';
      doc.body.appendChild(bulle);
    }
    bulle.textContent = abbr.getAttribute('data-sigle') + ' : ' + SENS.get(abbr.getAttribute('data-sigle'));
    const r = abbr.getBoundingClientRect();
    bulle.style.left = Math.max(8, r.left + global.scrollX) + 'px';
    bulle.style.top = (r.bottom + global.scrollY + 4) + 'px';
    bulle.hidden = false;
    garder();
  }
  function cacher() { if (bulle) bulle.hidden = true; garder(); }

  // La bulle est hors des abréviations (data-sans-sigles) ; les changements d'autrui encore en file
  // au même moment sont gardés pour le passage suivant.
  function garder() {
    const e = observateur ? observateur.takeRecords() : [];
    if (e.length) retenir(e);
  }
  // Des changements notés ; le passage vient 50 ms après le dernier.
  function retenir(enregistrements) {
    noter(enregistrements);
    clearTimeout(minuterie);
    minuterie = setTimeout(passerChangements, 50);
  }

  let minuterie = null;
  function demarrer() {
    observateur = new global.MutationObserver(retenir);
    observateur.observe(doc.body, { childList: true, subtree: true, characterData: true });
    passer();
    doc.addEventListener('focusin', ev => { const a = ev.target.closest && ev.target.closest('abbr.sigle'); if (a) montrer(a); });
    doc.addEventListener('focusout', ev => { if (ev.target.closest && ev.target.closest('abbr.sigle')) cacher(); });
    doc.addEventListener('click', ev => {
      const a = ev.target.closest && ev.target.closest('abbr.sigle');
      if (a) montrer(a); else cacher();
    });
  }
  if (doc.readyState === 'loading') doc.addEventListener('DOMContentLoaded', demarrer);
  else demarrer();
})(typeof window !== 'undefined' ? window : globalThis);
