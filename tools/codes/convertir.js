// Turns one legi-data text tree (nodes `code` / `section` / `article` in reading order) into the
// library's `Code` record: sections in pre-order with their parent's position, articles as arrays
// [num, texte, vigueur, legiarti, section, future?, abrogation?].
'use strict';

const ENTITES = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'", nbsp: '\u00a0' };

function decoderEntites(texte) {
  return texte.replace(/&(#x[0-9a-fA-F]+|#[0-9]+|[a-zA-Z]+);/g, (tout, nom) => {
    if (nom[0] === '#') {
      const code = nom[1] === 'x' || nom[1] === 'X' ? parseInt(nom.slice(2), 16) : parseInt(nom.slice(1), 10);
      return code > 0 && code <= 0x10ffff ? String.fromCodePoint(code) : tout;
    }
    return Object.prototype.hasOwnProperty.call(ENTITES, nom) ? ENTITES[nom] : tout;
  });
}

const sansBalises = html => decoderEntites(html.replace(/<[^>]*>/g, ''));

// One table cell on one line: its own breaks become spaces.
function cellule(html) {
  return sansBalises(html.replace(/<br\s*\/?>|<\/p>|<p[^>]*>/gi, ' ')).replace(/\s+/g, ' ').trim();
}

// Article text: lines split on "\n"; a table row is its cells joined by " | ".
function texteArticle(html) {
  let t = (html || '').replace(/<tr[^>]*>([\s\S]*?)<\/tr>/gi, (tout, ligne) => {
    const cellules = [...ligne.matchAll(/<t[hd][^>]*>([\s\S]*?)<\/t[hd]>/gi)].map(m => cellule(m[1]));
    return '\n' + cellules.join(' | ') + '\n';
  });
  t = t.replace(/<br\s*\/?>|<\/p>|<\/div>|<\/table>/gi, '\n');
  return sansBalises(t).split('\n').map(l => l.trim()).filter(l => l !== '').join('\n');
}

// Dates of the package are epoch milliseconds at UTC midnight: read them in UTC.
function dateIso(ms) {
  return typeof ms === 'number' && Number.isFinite(ms) ? new Date(ms).toISOString().slice(0, 10) : '';
}

function article(noeud, section) {
  const d = noeud.data;
  const entree = [d.num || '', texteArticle(d.texteHtml), dateIso(d.dateDebut), String(d.id || '').replace(/^LEGIARTI/, ''), section];
  const suivante = (d.articleVersions || [])
    .filter(v => v.etat === 'VIGUEUR_DIFF' && v.dateDebut > d.dateDebut)
    .sort((a, b) => a.dateDebut - b.dateDebut)[0];
  if (suivante) entree.push(dateIso(suivante.dateDebut));
  else if (d.etat === 'ABROGE_DIFF' && d.dateFin) entree.push(null, dateIso(d.dateFin));
  return entree;
}

function convertir(arbre, ligne) {
  const sections = [];
  const articles = [];
  (function parcourir(noeud, parent) {
    for (const enfant of noeud.children || []) {
      if (enfant.type === 'section') {
        sections.push([enfant.data.title || '', parent]);
        parcourir(enfant, sections.length - 1);
      } else if (enfant.type === 'article') {
        articles.push(article(enfant, parent));
      }
    }
  })(arbre, -1);
  return {
    slug: ligne.slug, id: ligne.id, nom: ligne.nom, ref: ligne.ref, matiere: ligne.matiere,
    version: arbre.data.dateDebutVersion, sections, articles,
  };
}

// Name without accents, lower case, each run of other characters one hyphen, none at the ends.
function slugDe(nom) {
  return nom.normalize('NFD').replace(/[\u0300-\u036f]/g, '').toLowerCase()
    .replace(/[^a-z0-9]+/g, '-').replace(/^-+|-+$/g, '');
}

module.exports = { convertir, texteArticle, slugDe, dateIso };
